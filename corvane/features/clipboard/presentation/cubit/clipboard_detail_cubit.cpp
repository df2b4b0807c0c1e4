/*
 * Drives the detail view of one history item: selecting it, copying it, pasting it into another
 * application, pinning, deleting and editing it. An item carried `partial` (without its large
 * parts) is read whole from the store by id and content hash before it is shown, written to the
 * clipboard or stored again. Each change follows one pattern: show the new item with a loading
 * status, write to the store, put the old item back with an error status on failure, and on
 * success queue an outbox entry. That entry needs the installation id, which construction starts
 * fetching. The `selections_` counter lets a newer selection win over a slower whole-item read,
 * and the alive token keeps finished tasks from touching a closed cubit.
 */
#include "corvane/features/clipboard/presentation/cubit/clipboard_detail_cubit.h"

#include "corvane/core/errors/exceptions.h"
#include "corvane/core/extensions/string_extensions.h"
#include "corvane/core/extensions/text_case.h"
#include "corvane/core/observability/observability.h"
#include "corvane/core/utils/content_hasher.h"
#include "corvane/core/utils/id_generator.h"
#include "corvane/features/clipboard/data/mappers/clipboard_data_mapper.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"

namespace corvane {

namespace {

using foundation::Json;

// Reports the failure with its stack trace and the operation's name as context, so reports from
// the different actions can be told apart.
void reportWithHint(std::exception_ptr e, const char* operation) {
  Observability::report(e, foundation::stackTraceOf(e), Json{{"operation", operation}});
}

StatusWrapper status(Status s) { return StatusWrapper(s); }

}  // namespace

ClipboardDetailCubit::ClipboardDetailCubit(Collaborators collaborators)
    : Cubit("ClipboardDetailCubit", ClipboardDetailState{}), c_(std::move(collaborators)) {
  // Until this finishes, `deviceId_` is empty and enqueueOutboxOp reports a failure instead of
  // queueing.
  foundation::detach(init(aliveToken()), "ClipboardDetailCubit._init", "ClipboardDetailCubit");
}

QCoro::Task<void> ClipboardDetailCubit::init(std::weak_ptr<void> alive) {
  auto asking = c_.deviceIdProvider->getInstallationId();
  std::string id = co_await std::move(asking);
  // The id is kept only if the cubit is still alive when the fetch returns.
  if (!alive.expired()) deviceId_ = std::move(id);
}

// Does nothing once closed. Otherwise it copies the state, applies the change to the copy and
// emits the whole copy.
void ClipboardDetailCubit::update(const std::function<void(ClipboardDetailState&)>& change) {
  if (isClosed()) return;
  ClipboardDetailState next = state();
  change(next);
  emit(std::move(next));
}

bool ClipboardDetailCubit::hasSelection() const {
  // An empty wrapper means nothing is selected, so both the wrapper and its value must be present.
  return state().clipboardItem && state().clipboardItem->value();
}

ClipboardItem ClipboardDetailCubit::workingItem(const ClipboardItem& given) const {
  // While an item is selected, actions work on that item rather than on the one passed in.
  return hasSelection() ? *state().clipboardItem->value() : given;
}

std::optional<ValueWrapper<ClipboardItem>> ClipboardDetailCubit::selectionAfter(
    const ClipboardItem& updated) const {
  // The updated item is shown only when something was already selected. Acting on an item from the
  // list without a selection does not open it.
  if (hasSelection()) return wrapSuccess(updated);
  return ValueWrapper<ClipboardItem>();
}

void ClipboardDetailCubit::setClipboardItem(const ClipboardItem& item) {
  // Counting the selection first means an earlier selectWhole that finishes later drops its
  // result.
  ++selections_;
  if (item.partial) {
    // A partial item is not shown until its whole version is read. Meanwhile the previous
    // selection stays on screen, and if the read fails nothing changes.
    foundation::detach(selectWhole(item, selections_), "Selecting an item", "ClipboardDetailCubit");
    return;
  }
  update([&](ClipboardDetailState& s) {
    s.clipboardItem = wrapSuccess(item);
    s.editStatus = status(Status::initial);
  });
}

QCoro::Task<void> ClipboardDetailCubit::selectWhole(ClipboardItem item, std::uint64_t selection) {
  auto alive = aliveToken();
  auto reading = wholeItem(std::move(item));
  std::optional<ClipboardItem> whole = co_await std::move(reading);
  // Another selection since, or none now, wins.
  if (alive.expired() || !whole || selection != selections_) co_return;
  update([&](ClipboardDetailState& s) {
    s.clipboardItem = wrapSuccess(std::move(*whole));
    s.editStatus = status(Status::initial);
  });
}

QCoro::Task<ClipboardItem> ClipboardDetailCubit::requireWhole(ClipboardItem item) {
  // Only partial items need the store. The lookup uses both id and content hash, so an item
  // deleted or changed since is reported as gone by the exception.
  if (!item.partial) co_return item;
  auto reading = c_.store->getLiveItem(item.id, item.contentHash);
  std::optional<ClipboardItem> whole = co_await std::move(reading);
  if (!whole) throw CacheException("The item is no longer in the history");
  co_return std::move(*whole);
}

// Logs the failure and gives nothing back rather than throwing or reporting it. Callers treat an
// empty result as an error or a no-op.
QCoro::Task<std::optional<ClipboardItem>> ClipboardDetailCubit::wholeItem(ClipboardItem item) {
  try {
    auto reading = requireWhole(std::move(item));
    ClipboardItem whole = co_await std::move(reading);
    co_return whole;
  } catch (...) {
    auto e = std::current_exception();
    foundation::Log("clipboard", "ClipboardDetailCubit")
        .error("Error reading the whole item: " + foundation::errorText(e), e,
               foundation::stackTraceOf(e));
  }
  co_return std::nullopt;
}

void ClipboardDetailCubit::clearSelection() {
  // Also counts as a selection, so a whole-item read still in flight cannot bring the item back.
  ++selections_;
  update([](ClipboardDetailState& s) {
    s.clipboardItem = ValueWrapper<ClipboardItem>();
    s.editStatus = status(Status::initial);
  });
}

// Gives false on any failure after reporting it, so callers decide whether the failure is fatal.
QCoro::Task<bool> ClipboardDetailCubit::writeToClipboard(ClipboardItem item) {
  try {
    auto reading = requireWhole(std::move(item));
    const ClipboardItem whole = co_await std::move(reading);
    auto writing =
        c_.clipboardManager->setClipboardContent(ClipboardItemMapper::toInfrastructure(whole));
    co_await std::move(writing);
    co_return true;
  } catch (...) {
    reportWithHint(std::current_exception(), "copy_to_clipboard");
  }
  co_return false;
}

QCoro::Task<void> ClipboardDetailCubit::copyToClipboard(ClipboardItem item) {
  // The result is dropped because a failure has already been reported.
  auto writing = writeToClipboard(std::move(item));
  co_await std::move(writing);
}

// The steps run in order: write the clipboard, show loading, wait kPasteDelay, then ask the
// application to paste. Each failure throws, and handlePasteToApp turns it into the error status.
// The alive checks stop status updates after close without stopping steps already under way.
QCoro::Task<void> ClipboardDetailCubit::pasteSteps(std::string bundleId, ClipboardItem item) {
  auto alive = aliveToken();
  // Pasting what the clipboard held before would paste the wrong content.
  auto writing = writeToClipboard(std::move(item));
  if (!co_await std::move(writing)) throw foundation::Exception("Could not write to the clipboard");
  if (alive.expired()) co_return;
  update([](ClipboardDetailState& s) { s.pasteToAppStatus = status(Status::loading); });
  auto waiting = c_.clock->delay(kPasteDelay);
  co_await std::move(waiting);
  if (alive.expired()) co_return;
  auto pasting = c_.paste->pasteToApp(std::move(bundleId));
  if (!co_await std::move(pasting))
    throw foundation::Exception("The application refused the paste");
  if (alive.expired()) co_return;
  update([](ClipboardDetailState& s) { s.pasteToAppStatus = status(Status::success); });
}

QCoro::Task<void> ClipboardDetailCubit::handlePasteToApp(std::string bundleId, ClipboardItem item) {
  auto alive = aliveToken();
  std::exception_ptr failure;
  try {
    auto checking = c_.accessibility->checkPermission();
    const bool granted = co_await std::move(checking);
    // Without permission, it only asks for it and returns. Nothing is pasted and no status is set,
    // so the user has to paste again once it is granted.
    if (!granted) {
      auto requesting = c_.accessibility->requestPermission();
      co_await std::move(requesting);
      co_return;
    }
    auto steps = pasteSteps(std::move(bundleId), std::move(item));
    co_await std::move(steps);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  // The error status needs a live cubit, but the report and the note are sent even after close.
  if (!alive.expired())
    update([](ClipboardDetailState& s) { s.pasteToAppStatus = status(Status::error); });
  reportWithHint(failure, "paste_to_app");
  Observability::note("Paste to app failed", "clipboard", ObservabilityLevel::error);
}

QCoro::Task<void> ClipboardDetailCubit::togglePinClipboardItem(ClipboardItem given) {
  auto alive = aliveToken();
  ClipboardItem working = workingItem(given);
  // A partial item stored as it is would lose its large parts, so it is read whole first, and a
  // failed read ends with an error status.
  if (working.partial) {
    // Written back whole, or not at all.
    auto reading = wholeItem(std::move(working));
    std::optional<ClipboardItem> whole = co_await std::move(reading);
    if (alive.expired()) co_return;
    if (!whole) {
      update([](ClipboardDetailState& s) { s.togglePinStatus = status(Status::error); });
      co_return;
    }
    working = std::move(*whole);
  }
  const ClipboardItem updated = working.copyWith({.isPinned = !working.isPinned});
  update([&](ClipboardDetailState& s) {
    s.clipboardItem = selectionAfter(updated);
    s.togglePinStatus = status(Status::loading);
  });
  bool stored = false;
  try {
    auto storing = c_.store->upsert(updated);
    co_await std::move(storing);
    stored = true;
  } catch (...) {
  }
  if (alive.expired()) co_return;
  // A store failure puts the item as it was back on screen with an error status, and no outbox
  // entry is queued.
  if (!stored) {
    update([&](ClipboardDetailState& s) {
      s.clipboardItem = wrapSuccess(working);
      s.togglePinStatus = status(Status::error);
    });
    co_return;
  }
  update([](ClipboardDetailState& s) { s.togglePinStatus = status(Status::success); });
  auto queueing = enqueueOutboxOp(
      updated, updated.isPinned ? ClipboardOperationType::pin : ClipboardOperationType::unpin);
  co_await std::move(queueing);
}

QCoro::Task<void> ClipboardDetailCubit::deleteClipboardItem(ClipboardItem given) {
  auto alive = aliveToken();
  const ClipboardItem working = workingItem(given);
  // The selection is cleared before the delete. On failure the item is selected again with an
  // error status.
  update([](ClipboardDetailState& s) {
    s.clipboardItem = ValueWrapper<ClipboardItem>();
    s.deletionStatus = status(Status::loading);
  });
  std::exception_ptr failure;
  try {
    auto deleting = c_.store->deleteItem(working.id);
    co_await std::move(deleting);
  } catch (...) {
    failure = std::current_exception();
  }
  if (alive.expired()) co_return;
  if (failure) {
    update([&](ClipboardDetailState& s) {
      s.clipboardItem = wrapSuccess(working);
      s.deletionStatus = status(Status::error);
    });
    reportWithHint(failure, "delete_clipboard_item");
    co_return;
  }
  update([](ClipboardDetailState& s) { s.deletionStatus = status(Status::success); });
  // The outbox entry is queued only after a successful delete, using the item captured before the
  // selection was cleared.
  auto queueing = enqueueOutboxOp(working, ClipboardOperationType::delete_);
  co_await std::move(queueing);
}

// File, image and HTML items keep their type. Any other type is derived again from the edited
// text, so a text item edited into a URL becomes `url`, and a URL edited into plain words becomes
// `text`.
ClipboardItemType ClipboardDetailCubit::resolveClipboardItemType(const ClipboardItem& item,
                                                                 const std::string& text) {
  switch (item.type) {
    case ClipboardItemType::file:
    case ClipboardItemType::image:
    case ClipboardItemType::html:
      return item.type;
    default:
      return isUrl(text) ? ClipboardItemType::url : ClipboardItemType::text;
  }
}

// The hash covers the type name, the content, the HTML (present or not), then image bytes and file
// path when present, in that order. Changing the type alone therefore changes the hash.
std::string ClipboardDetailCubit::computeContentHash(
    const std::string& content, const std::optional<std::string>& filePath,
    const std::optional<std::string>& html, const std::optional<foundation::Bytes>& imageBytes,
    ClipboardItemType type) {
  std::vector<ContentPart> parts{std::string(enumName(type)), content, ContentPart(html)};
  // Items read back carry an empty list for "no image", which is no part.
  if (imageBytes && !imageBytes->empty()) parts.emplace_back(*imageBytes);
  if (filePath) parts.emplace_back(*filePath);
  return ContentHasher::hashOfParts(parts);
}

QCoro::Task<void> ClipboardDetailCubit::editClipboardItem(ClipboardItem given,
                                                          std::string newText) {
  auto alive = aliveToken();
  ClipboardItem working = workingItem(given);
  // Text is trimmed first, so whitespace-only text counts as empty and fails without touching the
  // store.
  const std::string text = trimWhiteSpace(newText);
  if (text.empty()) {
    update([](ClipboardDetailState& s) { s.editStatus = status(Status::error); });
    co_return;
  }
  if (working.partial) {
    // Its file path, HTML and image bytes go into the edited item.
    auto reading = wholeItem(std::move(working));
    std::optional<ClipboardItem> whole = co_await std::move(reading);
    if (alive.expired()) co_return;
    if (!whole) {
      update([](ClipboardDetailState& s) { s.editStatus = status(Status::error); });
      co_return;
    }
    working = std::move(*whole);
  }
  const auto now = c_.clock->now().toUtc();
  const auto type = resolveClipboardItemType(working, text);
  // For HTML items the edited text also replaces the HTML content. Other items keep the HTML they
  // had.
  const auto html = working.type == ClipboardItemType::html ? std::optional<std::string>(text)
                                                            : working.htmlContent;
  ClipboardItem updated = working;
  updated.content = text;
  updated.htmlContent = html;
  // A new hash is needed because the store refuses an upsert whose content matches another live
  // item, and reports that as false.
  updated.contentHash = computeContentHash(text, working.filePath, html, working.imageBytes, type);
  updated.type = type;
  // Both times are set to the same UTC instant.
  updated.updatedAt = now;
  updated.lastUsedAt = now;
  update([&](ClipboardDetailState& s) {
    s.clipboardItem = selectionAfter(updated);
    s.editStatus = status(Status::loading);
  });
  std::exception_ptr failure;
  bool written = false;
  try {
    auto storing = c_.store->upsert(updated);
    written = co_await std::move(storing);
  } catch (...) {
    failure = std::current_exception();
  }
  if (alive.expired()) co_return;
  if (failure || !written) {
    // An edit onto another live item's content is not stored: saying
    // success would drop the user's edit silently.
    update([&](ClipboardDetailState& s) {
      s.clipboardItem = wrapSuccess(working);
      // A refused duplicate gets the kDuplicateEdit detail so the view can say why. It is not
      // reported, since nothing failed.
      s.editStatus = failure
                         ? status(Status::error)
                         : StatusWrapper(Status::error, std::nullopt, ErrorDetails(kDuplicateEdit));
    });
    if (failure) reportWithHint(failure, "edit_clipboard_item");
    co_return;
  }
  update([](ClipboardDetailState& s) { s.editStatus = status(Status::success); });
  auto queueing = enqueueOutboxOp(updated, ClipboardOperationType::update);
  co_await std::move(queueing);
}

// Queues one operation for sync. Any failure, including a device id not yet known, is reported and
// swallowed, so the store change stands without its entry.
QCoro::Task<void> ClipboardDetailCubit::enqueueOutboxOp(ClipboardItem item,
                                                        ClipboardOperationType type) {
  try {
    if (deviceId_.empty()) throw foundation::StateError("The device id is not known yet");
    ClipboardOutbox entry;
    entry.operationType = type;
    entry.entityId = item.id;
    entry.createdAt = c_.clock->now().toUtc();
    entry.deviceId = deviceId_;
    entry.id = IdGenerator::generate();
    // An item with an empty user id is queued as "anonymous".
    entry.userId = item.userId.empty() ? "anonymous" : item.userId;
    // A new entry starts with no retries and the `unknown` status.
    entry.retryCount = 0;
    entry.status = ClipboardOutboxStatus::unknown;
    auto enqueueing = c_.outbox->enqueue(std::move(entry));
    co_await std::move(enqueueing);
  } catch (...) {
    reportWithHint(std::current_exception(), "enqueue_outbox");
  }
}

}  // namespace corvane
