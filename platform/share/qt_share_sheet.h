#pragma once

#include <memory>

#include "platform/share/program_launcher.h"
#include "platform/share/share_sheet.h"

namespace platform {

// The share sheet as our own share window; each call completes when its
// window closes, so a temporary file stays while the user saves it.
class QtShareSheet : public ShareSheet {
 public:
  explicit QtShareSheet(
      std::shared_ptr<ProgramLauncher> launcher = std::make_shared<ProcessLauncher>());

  QCoro::Task<void> shareText(std::string text) override;
  QCoro::Task<void> shareFiles(std::vector<std::string> paths) override;

 private:
  std::shared_ptr<ProgramLauncher> launcher_;
};

}  // namespace platform
