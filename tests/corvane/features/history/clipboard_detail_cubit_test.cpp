/*
 * Tests the detail state holder that selects one clipboard item and copies, pastes, pins, deletes
 * and edits it, against the fakes of the history fixture. Each test builds a fresh DetailFixture,
 * whose cubit is wired to those fakes. Operations are driven to completion by runUntilDone, or by
 * runWithClock when they wait on the fake clock for the paste delay. Results are read from several
 * places: the fake store's upserts and deletes, the outbox entries, the clipboard manager's
 * writes, the recorded observability reports and the cubit's per-operation statuses.
 */
#include <gtest/gtest.h>

#include "corvane/core/extensions/text_case.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_detail_cubit.h"
#include "tests/corvane/features/history/history_fixture.h"

using namespace corvane;
using namespace std::chrono_literals;
using foundation::runUntilDone;

namespace {

// Adds the accessibility and paste-to-app fakes that the detail cubit needs, on top of the shared
// history collaborators.
struct DetailFixture : history_test::HistoryFixture {
  std::shared_ptr<test_fakes::FakeAccessibilityRepository> accessibility =
      std::make_shared<test_fakes::FakeAccessibilityRepository>();
  std::shared_ptr<test_fakes::FakePasteToAppService> paste =
      std::make_shared<test_fakes::FakePasteToAppService>();
  // Declared after accessibility and paste because members are built in declaration order, and the
  // base fixture's members are built before all of them, so every pointer passed here is already
  // set.
  ClipboardDetailCubit cubit{{accessibility, manager, deviceId, outbox, store, paste, clock}};

  // Runs whatever constructing the cubit queued, so the first state a test reads is settled; the
  // selection test expects it to equal a default state.
  DetailFixture() { settle(); }

  // Builds a stored item and appends it to the fake store's rows, so store lookups by id find it;
  // the returned copy can then be changed without touching the stored row.
  ClipboardItem item(const std::string& id, const std::string& content,
                     ClipboardItemType type = ClipboardItemType::text) {
    ClipboardItem i;
    i.id = id;
    i.content = content;
    i.type = type;
    i.userId = "user-1";
    i.createdAt = clock->now();
    i.updatedAt = i.createdAt;
    // Hashed with the cubit's own function and no other parts, so the stored hash matches what the
    // cubit computes for the same content and type.
    i.contentHash = ClipboardDetailCubit::computeContentHash(content, std::nullopt, std::nullopt,
                                                             std::nullopt, type);
    store->rows.push_back(i);
    return i;
  }
  // Runs an operation that waits on the clock (the paste delay).
  void runWithClock(QCoro::Task<void>&& task) {
    bool done = false;
    // Takes the task by value so the coroutine frame owns it, and sets the flag only after the
    // awaited operation has finished.
    auto wrapper = [](QCoro::Task<void> t, bool& d) -> QCoro::Task<void> {
      co_await std::move(t);
      d = true;
    };
    foundation::detach(wrapper(std::move(task), done), "test");
    // Each round settles first, so the task reaches its timed wait before the clock moves. Ten
    // rounds of 100 ms give one second of fake time, which is well past the 200 ms paste delay.
    for (int i = 0; i < 10 && !done; ++i) {
      settle();
      clock->advance(100ms);
    }
    ASSERT_TRUE(done);
  }
  // Dereferences pasteToAppStatus, which stays empty when a paste is refused for lack of
  // permission, so call this only after a paste got past that check.
  Status pasteStatus() const { return cubit.state().pasteToAppStatus->status(); }
};

}  // namespace

// Selecting sets a fresh edit status, and clearing removes the item. The empty value counts as no
// selection at all.
TEST(ClipboardDetailCubit, SelectAndClearSelection) {
  DetailFixture f;
  EXPECT_EQ(f.cubit.state(), ClipboardDetailState{});
  auto a = f.item("a", "alpha");
  f.cubit.setClipboardItem(a);
  EXPECT_TRUE(f.cubit.state().hasClipboardItem());
  EXPECT_EQ(f.cubit.state().editStatus->status(), Status::initial);
  f.cubit.clearSelection();
  EXPECT_FALSE(f.cubit.state().hasClipboardItem());
  f.cubit.setClipboardItem(ClipboardItem::emptyValue());
  EXPECT_FALSE(f.cubit.state().hasClipboardItem()) << "the empty item is no selection";
}

// A write error is reported under copy_to_clipboard and leaves the state equal to the default; a
// copy with no selection changes no state.
TEST(ClipboardDetailCubit, CopyWritesTheItemAndReportsAFailure) {
  DetailFixture f;
  auto a = f.item("a", "alpha");
  runUntilDone(f.cubit.copyToClipboard(a));
  ASSERT_EQ(f.manager->written.size(), 1u);
  EXPECT_EQ(f.manager->written[0].content, "alpha");
  f.manager->writeError = "clipboard owner gone";
  runUntilDone(f.cubit.copyToClipboard(a));
  EXPECT_TRUE(f.observability->reported("copy_to_clipboard"));
  EXPECT_EQ(f.cubit.state(), ClipboardDetailState{});
}

// While permission is refused, the cubit asks for it once and writes nothing. Once permission is
// granted, it writes the item and pastes to the given bundle id.
TEST(ClipboardDetailCubit, PasteAsksForPermissionFirst) {
  DetailFixture f;
  auto a = f.item("a", "alpha");
  f.accessibility->granted = false;
  f.runWithClock(f.cubit.handlePasteToApp("org.example.editor", a));
  EXPECT_EQ(f.accessibility->requests, 1);
  EXPECT_TRUE(f.manager->written.empty());
  EXPECT_FALSE(f.cubit.state().pasteToAppStatus);

  f.accessibility->granted = true;
  f.runWithClock(f.cubit.handlePasteToApp("org.example.editor", a));
  EXPECT_EQ(f.manager->written.size(), 1u);
  EXPECT_EQ(f.paste->pastes, std::vector<std::string>{"org.example.editor"});
  EXPECT_EQ(f.pasteStatus(), Status::success);
}

// Detached rather than run with runWithClock, so the test moves the clock itself: at 199 ms
// nothing is pasted yet, and at 200 ms, after a settle, the paste has run.
TEST(ClipboardDetailCubit, PasteWaitsTwoHundredMilliseconds) {
  DetailFixture f;
  auto a = f.item("a", "alpha");
  foundation::detach(f.cubit.handlePasteToApp("org.example.editor", a), "paste");
  f.settle();
  EXPECT_EQ(f.pasteStatus(), Status::loading);
  f.clock->advance(199ms);
  EXPECT_TRUE(f.paste->pastes.empty());
  f.clock->advance(1ms);
  f.settle();
  EXPECT_EQ(f.paste->pastes.size(), 1u);
  EXPECT_EQ(f.pasteStatus(), Status::success);
}

// A failed clipboard write stops before the host is asked, so pasted is false. A host that answers
// false or fails was asked, so pasted is true. All three end in an error status, one paste_to_app
// report and one breadcrumb.
TEST(ClipboardDetailCubit, PasteFailures) {
  struct Case {
    const char* name;
    std::function<void(DetailFixture&)> arrange;
    bool pasted;
  };
  const Case cases[] = {
      {"clipboard write fails", [](DetailFixture& f) { f.manager->writeError = "no owner"; },
       false},
      {"host answers false", [](DetailFixture& f) { f.paste->reply = false; }, true},
      {"host fails", [](DetailFixture& f) { f.paste->error = "no such app"; }, true},
  };
  // A fresh fixture per case keeps the reports and breadcrumbs of one case out of the next.
  for (const auto& c : cases) {
    DetailFixture f;
    auto a = f.item("a", "alpha");
    c.arrange(f);
    f.runWithClock(f.cubit.handlePasteToApp("org.example.editor", a));
    EXPECT_EQ(f.pasteStatus(), Status::error) << c.name;
    EXPECT_EQ(!f.paste->pastes.empty(), c.pasted) << c.name;
    EXPECT_TRUE(f.observability->reported("paste_to_app")) << c.name;
    EXPECT_EQ(f.observability->breadcrumbMessages(),
              std::vector<std::string>{"Paste to app failed"});
  }
}

// Pinning with a selection acts on the selected item, not the argument. The second toggle finds
// the selected item already pinned and queues an unpin. With no selection and a failing store, the
// argument becomes selected with an error status, and no toggle_pin report is made.
TEST(ClipboardDetailCubit, PinActsOnTheSelectionAndQueuesTheOperation) {
  DetailFixture f;
  auto a = f.item("a", "alpha");
  auto b = f.item("b", "beta");
  f.cubit.setClipboardItem(a);
  runUntilDone(f.cubit.togglePinClipboardItem(b));
  EXPECT_TRUE(f.store->upserts.back().isPinned);
  EXPECT_EQ(f.store->upserts.back().id, "a") << "the selection wins over the caller's item";
  EXPECT_TRUE(f.cubit.state().clipboardItem->value()->isPinned);
  EXPECT_EQ(f.cubit.state().togglePinStatus->status(), Status::success);
  ASSERT_EQ(f.outbox->entries.size(), 1u);
  EXPECT_EQ(f.outbox->entries[0].operationType, ClipboardOperationType::pin);
  EXPECT_EQ(f.outbox->entries[0].userId, "user-1");

  runUntilDone(f.cubit.togglePinClipboardItem(b));
  EXPECT_EQ(f.outbox->entries[1].operationType, ClipboardOperationType::unpin);

  f.cubit.clearSelection();
  f.store->upsertError = "locked";
  runUntilDone(f.cubit.togglePinClipboardItem(b));
  EXPECT_EQ(f.cubit.state().togglePinStatus->status(), Status::error);
  EXPECT_EQ(f.cubit.state().clipboardItem->value()->id, "b") << "the item comes back selected";
  EXPECT_FALSE(f.observability->reported("toggle_pin"));
}

TEST(ClipboardDetailCubit, DeleteClearsTheSelectionFirst) {
  DetailFixture f;
  auto a = f.item("a", "alpha");
  // An empty user id makes the queued operation fall back to "anonymous", as checked below.
  a.userId.clear();
  f.cubit.setClipboardItem(a);
  std::vector<ClipboardDetailState> states;
  // Records every emitted state, so the test can see the state emitted before the store answers.
  auto sub = f.cubit.stream().listen([&](const ClipboardDetailState& s) { states.push_back(s); });
  runUntilDone(f.cubit.deleteClipboardItem(a));
  f.settle();
  ASSERT_GE(states.size(), 2u);
  // The first emission already has no item and a loading deletion status, before the store's
  // delete completes.
  EXPECT_FALSE(states[0].hasClipboardItem()) << "cleared before the store answers";
  EXPECT_EQ(states[0].deletionStatus->status(), Status::loading);
  EXPECT_EQ(f.store->deletes, std::vector<std::string>{"a"});
  EXPECT_EQ(f.cubit.state().deletionStatus->status(), Status::success);
  ASSERT_EQ(f.outbox->entries.size(), 1u);
  EXPECT_EQ(f.outbox->entries[0].operationType, ClipboardOperationType::delete_);
  EXPECT_EQ(f.outbox->entries[0].userId, "anonymous");

  f.store->deleteError = "locked";
  // A failing delete puts the item back as the selection and reports delete_clipboard_item.
  runUntilDone(f.cubit.deleteClipboardItem(a));
  EXPECT_EQ(f.cubit.state().deletionStatus->status(), Status::error);
  EXPECT_TRUE(f.cubit.state().hasClipboardItem());
  EXPECT_TRUE(f.observability->reported("delete_clipboard_item"));
}

// An edit trims the text and picks the type again from it. Surrounding spaces around a URL give a
// url item, and plain words turn a url into text. Html and file items keep their type, and html
// gets htmlContent equal to the trimmed content. lastUsedAt is set to now, and an update is
// queued.
TEST(ClipboardDetailCubit, EditRetypesAndRehashesLikeAFreshCapture) {
  struct Case {
    ClipboardItemType from;
    std::string text;
    ClipboardItemType to;
  };
  const Case cases[] = {
      {ClipboardItemType::text, "  https://example.com/a  ", ClipboardItemType::url},
      {ClipboardItemType::url, "plain words", ClipboardItemType::text},
      {ClipboardItemType::html, "<b>x</b>", ClipboardItemType::html},
      {ClipboardItemType::file, "notes.txt", ClipboardItemType::file},
  };
  for (const auto& c : cases) {
    DetailFixture f;
    auto a = f.item("a", "before", c.from);
    f.cubit.setClipboardItem(a);
    runUntilDone(f.cubit.editClipboardItem(a, c.text));
    ASSERT_FALSE(f.store->upserts.empty());
    const auto& stored = f.store->upserts.back();
    EXPECT_EQ(stored.type, c.to) << c.text;
    EXPECT_EQ(stored.content, trimWhiteSpace(c.text));
    // Only an item that was html before the edit carries htmlContent after it; every other type
    // stores none.
    EXPECT_EQ(stored.htmlContent, c.from == ClipboardItemType::html
                                      ? std::optional<std::string>(stored.content)
                                      : std::nullopt);
    EXPECT_EQ(stored.lastUsedAt, f.clock->now());
    EXPECT_EQ(f.cubit.state().editStatus->status(), Status::success);
    EXPECT_EQ(f.outbox->entries.back().operationType, ClipboardOperationType::update);
  }

  // A text item edited to some text hashes like that text captured fresh.
  DetailFixture f;
  // The edited hash must equal the one the fixture's text() computes for a fresh capture of the
  // same text.
  auto a = f.item("a", "before");
  runUntilDone(f.cubit.editClipboardItem(a, "after edit"));
  EXPECT_EQ(f.store->upserts.back().contentHash, f.text("after edit").contentHash);
}

// Text that is blank once trimmed, tab and ideographic space included, fails before any store
// call. Text equal to another stored item's content fails with kDuplicateEdit, keeps the old
// content shown, queues nothing and reports nothing. Only a store failure is reported.
TEST(ClipboardDetailCubit, EditToBlankOrToAnotherItemsContentIsAnError) {
  DetailFixture f;
  auto a = f.item("a", "alpha");
  f.item("b", "beta");
  f.cubit.setClipboardItem(a);
  runUntilDone(f.cubit.editClipboardItem(a, " \t\u3000 "));
  EXPECT_EQ(f.cubit.state().editStatus->status(), Status::error);
  EXPECT_TRUE(f.store->upserts.empty());

  runUntilDone(f.cubit.editClipboardItem(a, "beta"));
  EXPECT_EQ(f.cubit.state().editStatus->status(), Status::error);
  EXPECT_EQ(f.cubit.state().editStatus->error()->message(), ClipboardDetailCubit::kDuplicateEdit);
  EXPECT_EQ(f.cubit.state().clipboardItem->value()->content, "alpha") << "the edit is not shown";
  EXPECT_TRUE(f.outbox->entries.empty()) << "nothing queued";
  EXPECT_FALSE(f.observability->reported("edit_clipboard_item"));

  f.store->upsertError = "locked";
  runUntilDone(f.cubit.editClipboardItem(a, "gamma"));
  EXPECT_EQ(f.cubit.state().editStatus->status(), Status::error);
  EXPECT_TRUE(f.observability->reported("edit_clipboard_item"));
}

// An item shown from the snapshot without its large parts: every operation that uses its
// content works on the stored item, whole; one no longer stored is never written anywhere.
TEST(ClipboardDetailCubit, AnItemWithoutItsLargePartsIsReadWholeFromTheStore) {
  // Turns the stored row into an image item and hands the cubit a copy marked partial, with its
  // bytes dropped. Every operation must then read the whole row back from the store.
  DetailFixture f;
  std::string large(200 * 1024, 'x');
  large.insert(0, "the whole text ");
  auto whole = f.item("big", large);
  whole.imageBytes = foundation::Bytes(64 * 1024, 7);
  whole.type = ClipboardItemType::image;
  whole.content.clear();
  // Hashed over the image bytes with empty content, so the row's hash fits its new type.
  whole.contentHash = ClipboardDetailCubit::computeContentHash("", std::nullopt, std::nullopt,
                                                               whole.imageBytes, whole.type);
  // Replaces the row item() appended, so the store holds the image version rather than the text
  // one.
  f.store->rows.back() = whole;
  ClipboardItem shown = whole;
  shown.imageBytes.reset();
  shown.partial = true;

  f.cubit.setClipboardItem(shown);
  // The whole item is read from the store asynchronously, so it is only in the state after
  // settling.
  f.settle();
  ASSERT_TRUE(f.cubit.state().hasClipboardItem());
  EXPECT_EQ(*f.cubit.state().clipboardItem->value(), whole) << "the details show it whole";
  // Cleared so the operations below act on their argument; with a selection, pin would act on the
  // selection instead.
  f.cubit.clearSelection();

  runUntilDone(f.cubit.copyToClipboard(shown));
  ASSERT_EQ(f.manager->written.size(), 1u);
  EXPECT_EQ(f.manager->written[0].imageBytes, whole.imageBytes);
  f.runWithClock(f.cubit.handlePasteToApp("org.example.editor", shown));
  ASSERT_EQ(f.manager->written.size(), 2u);
  EXPECT_EQ(f.manager->written[1].imageBytes, whole.imageBytes);
  EXPECT_EQ(f.pasteStatus(), Status::success);

  runUntilDone(f.cubit.togglePinClipboardItem(shown));
  ASSERT_EQ(f.store->upserts.size(), 1u);
  EXPECT_TRUE(f.store->upserts[0].isPinned);
  EXPECT_EQ(f.store->upserts[0].imageBytes, whole.imageBytes);
  runUntilDone(f.cubit.editClipboardItem(shown, "a caption"));
  ASSERT_EQ(f.store->upserts.size(), 2u);
  EXPECT_EQ(f.store->upserts[1].content, "a caption");
  EXPECT_EQ(f.store->upserts[1].imageBytes, whole.imageBytes);
  EXPECT_EQ(f.cubit.state().editStatus->status(), Status::success);
  f.settle();

  // Gone from the store meanwhile: nothing is selected, copied or stored.
  runUntilDone(f.cubit.deleteClipboardItem(f.store->rows.back()));
  f.cubit.setClipboardItem(shown);
  f.settle();
  EXPECT_FALSE(f.cubit.state().hasClipboardItem());
  runUntilDone(f.cubit.copyToClipboard(shown));
  // The write count stays at two: the copy of a missing item writes nothing and is reported
  // instead.
  EXPECT_EQ(f.manager->written.size(), 2u);
  EXPECT_TRUE(f.observability->reported("copy_to_clipboard"));
  runUntilDone(f.cubit.togglePinClipboardItem(shown));
  EXPECT_EQ(f.cubit.state().togglePinStatus->status(), Status::error);
  runUntilDone(f.cubit.editClipboardItem(shown, "edited"));
  EXPECT_EQ(f.cubit.state().editStatus->status(), Status::error);
  // Neither the failed pin nor the failed edit reached the store, so the upsert count is
  // unchanged.
  EXPECT_EQ(f.store->upserts.size(), 2u);
  EXPECT_FALSE(f.cubit.state().hasClipboardItem());
}
