/*
 * Declares the method-channel implementation of PasteToAppService. One constructor names only the
 * channel. The other also takes the messenger that the channel sends over.
 */
#pragma once

#include "corvane/core/services/paste_to_app_service/paste_to_app_service.h"
#include "engine/channels/method_channel.h"

namespace corvane {

// PasteToAppService over the host's "tarvolt/paste_to_app" channel.
class MethodChannelPasteToAppService : public PasteToAppService {
 public:
  MethodChannelPasteToAppService();
  explicit MethodChannelPasteToAppService(engine::BinaryMessenger& messenger);

  QCoro::Task<bool> pasteToApp(std::string bundleId) override;

 private:
  engine::MethodChannel channel_;
};

}  // namespace corvane
