#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

#include "corvane/core/widgets/link_opening.h"
#include "corvane/features/clipboard/domain/entities/clipboard_item.h"
#include "foundation/async/clock.h"

namespace platform {
class LinkMetadataFetcher;
}

namespace corvane {

class ClipboardCubit;
class ClipboardDetailCubit;
class SearchCubit;
class SettingsCubit;
class StackRouter;
class StorageHealthCubit;
class ShareService;
class SyntaxHighlighter;
class WindowController;

// What the history screens talk to; fromLocator() takes the process-wide instances and the
// desktop's facilities, tests put fakes in.
struct HistoryScreenDeps {
  std::shared_ptr<ClipboardCubit> clipboard;
  std::shared_ptr<SearchCubit> search;
  std::shared_ptr<ClipboardDetailCubit> detail;
  std::shared_ptr<SettingsCubit> settings;
  std::shared_ptr<WindowController> window;
  std::shared_ptr<ShareService> share;
  std::shared_ptr<platform::LinkMetadataFetcher> links;
  std::shared_ptr<const SyntaxHighlighter> highlighter;
  // What the databases say about their files: the notice above the list (none without it).
  std::shared_ptr<StorageHealthCubit> storage;
  std::shared_ptr<foundation::Clock> clock = foundation::systemClock();
  // The desktop's URL opener.
  LinkOpener openUrl;
  // A plain-text write through the toolkit's clipboard (captured like any other copy).
  std::function<void(const QString&)> writePlainText;
  // Pushes the edit screen for the item onto the root router.
  std::function<void(const ClipboardItem&)> openEditor;
  // Opens the settings at their history section.
  std::function<void()> openHistorySettings;
  // Goes back from the edit screen.
  std::function<void()> goBack;

  // Navigation goes through the router that shows the screen, and animations
  // run on its clock.
  static HistoryScreenDeps fromLocator(StackRouter& router);
};

}  // namespace corvane
