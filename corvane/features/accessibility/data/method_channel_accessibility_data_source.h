/*
 * Declares the data source that asks the host's accessibility channel.
 */
#pragma once

#include "corvane/features/accessibility/data/accessibility_data_source.h"
#include "engine/channels/method_channel.h"
#include "foundation/log/log.h"

namespace corvane {

// AccessibilityDataSource over the host's "tarvolt/accessibility" channel.
class MethodChannelAccessibilityDataSource : public AccessibilityDataSource {
 public:
  MethodChannelAccessibilityDataSource();
  explicit MethodChannelAccessibilityDataSource(engine::BinaryMessenger& messenger);

  QCoro::Task<bool> checkPermission() override;
  QCoro::Task<bool> requestPermission() override;

 private:
  // Shared by both public methods; failureText prefixes the logged error.
  QCoro::Task<bool> ask(std::string method, std::string failureText, foundation::Log log);

  // Built with or without an explicit messenger, on the same channel name.
  engine::MethodChannel channel_;
};

}  // namespace corvane
