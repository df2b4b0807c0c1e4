#pragma once

#include "platform/clipboard/clipboard_access.h"

namespace platform {

// ClipboardAccess over Qt's clipboard, CLIPBOARD selection only: files as
// "text/uri-list" (written also as "x-special/gnome-copied-files"), images as
// PNG, text as UTF-8. HTML only when no text is offered, so rich-text copies
// are read as their plain text.
class QtClipboardAccess : public ClipboardAccess {
 public:
  QCoro::Task<std::vector<std::string>> readFilePaths() override;
  QCoro::Task<std::optional<foundation::Bytes>> readImage() override;
  QCoro::Task<std::optional<std::string>> readHtml() override;
  QCoro::Task<std::optional<std::string>> readText() override;
  QCoro::Task<void> writeFilePaths(std::vector<std::string> paths) override;
  QCoro::Task<void> writeImage(foundation::Bytes png) override;
  QCoro::Task<void> writeText(std::string text) override;
};

}  // namespace platform
