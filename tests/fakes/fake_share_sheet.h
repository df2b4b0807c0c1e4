#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "platform/share/share_sheet.h"

namespace platform {

// Records what it is handed; a set failure text makes the next call fail.
class FakeShareSheet : public ShareSheet {
 public:
  std::vector<std::string> texts;
  std::vector<std::vector<std::string>> files;
  std::optional<std::string> failure;
  // Called while a file share is in progress (the file must exist then).
  std::function<void(const std::vector<std::string>&)> onFiles;

  QCoro::Task<void> shareText(std::string text) override {
    if (failure) throw std::runtime_error(*failure);
    texts.push_back(std::move(text));
    co_return;
  }
  QCoro::Task<void> shareFiles(std::vector<std::string> paths) override {
    if (onFiles) onFiles(paths);
    if (failure) throw std::runtime_error(*failure);
    files.push_back(std::move(paths));
    co_return;
  }
};

}  // namespace platform
