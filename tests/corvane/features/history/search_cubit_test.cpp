/*
 * Tests the search cubit against the fake history store. They cover matching in content, file path
 * and source-app metadata regardless of case, the type filter and the pinned/unpinned split,
 * refiltering when the store publishes a new list, the error shown when the item stream fails,
 * following the user and the history cap, and a debounced field. SearchFixture seeds four items
 * whose creation times are their id in minutes after now, builds the cubit, puts the settings and
 * settles the event loop. ids() reads the ids of the current results, newest first.
 */
#include <gtest/gtest.h>

#include "corvane/core/utils/debouncer.h"
#include "corvane/features/clipboard/presentation/cubit/search_cubit.h"
#include "tests/corvane/features/history/history_fixture.h"

using namespace corvane;
using namespace std::chrono_literals;
using foundation::Json;

namespace {

struct SearchFixture : history_test::HistoryFixture {
  std::unique_ptr<SearchCubit> cubit;

  // Item "1" becomes the only pinned one. The settings are put and the loop settled before any
  // test runs, so the cubit already has its settings and item list.
  SearchFixture() {
    add("1", "Hello World", ClipboardItemType::text, "com.example.editor");
    add("2", "https://example.com/WORLD", ClipboardItemType::url);
    add("3", "", ClipboardItemType::image, "org.gimp.Gimp");
    add("4", "notes", ClipboardItemType::file).filePath = "/home/me/Report.PDF";
    store->rows[0].isPinned = true;
    cubit = std::make_unique<SearchCubit>(auth, store, settings);
    settings->put(userSettings());
    settle();
  }
  // The cubit is closed and the loop settled before the fixture's fakes are destroyed, so pending
  // work does not outlive them.
  ~SearchFixture() {
    cubit->close();
    settle();
  }
  ClipboardItem& add(const std::string& id, const std::string& content, ClipboardItemType type,
                     std::optional<std::string> bundleId = std::nullopt) {
    ClipboardItem i;
    i.id = id;
    i.content = content;
    i.type = type;
    i.contentHash = "hash-" + id;
    // The id is parsed as a number, so ids must be numeric. Higher ids are newer: "2" sorts before
    // "1" in the results.
    i.createdAt = clock->now().add(std::chrono::minutes(std::stoi(id)));
    i.updatedAt = i.createdAt;
    // Only items given a bundle id get source-app metadata: a name of "Editor <id>" and a Base64
    // icon that the tests check is never searched.
    if (bundleId)
      i.metadata =
          Json{{"source_app",
                {{"bundle_id", *bundleId},
                 {"name", "Editor " + id},
                 {"icon", "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk"}}}};
    store->rows.push_back(i);
    // The returned reference points into the vector, so a later push_back can invalidate it;
    // callers use it at once.
    return store->rows.back();
  }
  std::vector<std::string> ids() const {
    std::vector<std::string> out;
    // With no result value yet, the id list is empty.
    if (!cubit->state().searchResults.value()) return out;
    for (const auto& i : *cubit->state().searchResults.value()) out.push_back(i.id);
    return out;
  }
};

}  // namespace

TEST(SearchCubit, MatchesContentPathAndSourceAppInAnyCase) {
  SearchFixture f;
  // "bundle_id" matches items 3 and 1 because the metadata keys are searched as text. "AAAA"
  // occurs only inside the icon and matches nothing.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"world", {"2", "1"}},                    // content, any mix of case; newest first
      {"report.pdf", {"4"}},                    // file path
      {"EDITOR 1", {"1"}},                      // the source application's name
      {"bundle_id", {"3", "1"}},                // keys of the source application are text too
      {"gimp", {"3"}},           {"AAAA", {}},  // never inside the icon's Base64
      {"missing", {}},
  };
  for (const auto& [query, expected] : cases) {
    f.cubit->search(query);
    EXPECT_EQ(f.ids(), expected) << query;
    EXPECT_EQ(f.cubit->state().searchResults.status(), Status::success);
  }
  // Each of the seven searches counts as search_used, including those with no results.
  EXPECT_EQ(f.analytics->count("search_used"), 7);
}

TEST(SearchCubit, TypeFilterPinnedSplitAndBlankQuery) {
  SearchFixture f;
  // Choosing a type with an empty query enters search mode and lists every item of that type.
  f.cubit->setFilterType(ClipboardItemType::image);
  EXPECT_TRUE(f.cubit->state().isSearchMode());
  EXPECT_EQ(f.ids(), std::vector<std::string>{"3"}) << "an empty query lists the type";

  f.cubit->setFilterType(ClipboardItemType::unknown);
  // A blank query is trimmed to empty, and with no type filter this leaves search mode without
  // counting a search.
  f.cubit->search("   ");
  EXPECT_EQ(f.cubit->state().query, "");
  EXPECT_FALSE(f.cubit->state().isSearchMode());
  EXPECT_EQ(f.analytics->count("search_used"), 0);

  // "o" matches the pinned "Hello World" and three unpinned items: "WORLD", the Gimp source app
  // and "notes".
  f.cubit->search("o");
  EXPECT_EQ(f.cubit->state().pinnedItems().size(), 1u);
  EXPECT_EQ(f.cubit->state().unPinnedItems().size(), 3u) << "the source app text has an o";

  // The cross empties query and results; the filter stays.
  f.cubit->setFilterType(ClipboardItemType::text);
  // clear resets the results to the initial empty slice but keeps the type filter.
  f.cubit->clear();
  EXPECT_EQ(f.cubit->state().filterType, ClipboardItemType::text);
  EXPECT_EQ(f.cubit->state().searchResults, wrapInitial(ItemSlice()));
}

TEST(SearchCubit, NewListsRefilterOnlyInSearchMode) {
  SearchFixture f;
  const auto before = f.cubit->state();
  f.add("5", "another world", ClipboardItemType::text);
  f.store->publish();
  f.settle();
  // Outside search mode, a newly published list leaves the state exactly as it was.
  EXPECT_EQ(f.cubit->state(), before) << "out of search mode the state stays";

  f.cubit->search("world");
  EXPECT_EQ(f.ids(), (std::vector<std::string>{"5", "2", "1"}));
  f.add("6", "world again", ClipboardItemType::text);
  f.store->publish();
  f.settle();
  EXPECT_EQ(f.ids(), (std::vector<std::string>{"6", "5", "2", "1"}));

  // An edited item is searched by its new text.
  f.store->rows[0].content = "changed";
  f.store->rows[0].updatedAt = f.clock->now().add(1h);
  f.store->publish();
  f.settle();
  EXPECT_EQ(f.ids(), (std::vector<std::string>{"6", "5", "2"}));
}

TEST(SearchCubit, ItemStreamFailureShowsAnEmptyErrorResult) {
  SearchFixture f;
  // A failed watch gives error status, an empty result value and the cubit's own message rather
  // than the store's.
  f.store->failWatch(30, "query failed");
  f.settle();
  EXPECT_EQ(f.cubit->state().searchResults.status(), Status::error);
  EXPECT_TRUE(f.cubit->state().searchResults.value()->empty());
  EXPECT_EQ(f.cubit->state().searchResults.error()->message(),
            "Error watching local clipboard items");
}

TEST(SearchCubit, FollowsTheUserAndTheCap) {
  SearchFixture f;
  auto s = f.userSettings();
  // With a cap of two, only the two newest items take part in the search.
  s.maxHistoryItems = 2;
  f.settings->put(s);
  f.settle();
  f.cubit->search("o");
  EXPECT_EQ(f.ids().size(), 2u) << "only the newest two are kept";

  // A user switch updates currentUserId, and settings for the new user lead to a fresh store
  // watch.
  f.auth->setUser(User{"user-9", {}, {}, {}, {}, {}, {}});
  f.settle();
  EXPECT_EQ(f.cubit->currentUserId(), "user-9");
  f.settings->put(f.userSettings("user-9"));
  f.settle();
  EXPECT_TRUE(f.store->watched(30));
}

// The field's delay: three quick keys make one search, 300 ms after the last.
TEST(SearchCubit, DebouncedTypingSearchesOnce) {
  // Keys land at 0, 100 and 200 ms, and the loop ends at 300 ms. The search fires 300 ms after the
  // last key, at 500 ms: 499 ms shows none and 500 ms shows exactly one, run with "WOR".
  SearchFixture f;
  Debouncer debouncer(300, f.clock);
  std::string text;
  for (char c : std::string("WOR")) {
    text += c;
    debouncer.run([&f, &text]() { f.cubit->search(text); });
    f.clock->advance(100ms);
  }
  EXPECT_EQ(f.analytics->count("search_used"), 0);
  f.clock->advance(199ms);
  EXPECT_EQ(f.analytics->count("search_used"), 0);
  f.clock->advance(1ms);
  EXPECT_EQ(f.analytics->count("search_used"), 1);
  EXPECT_EQ(f.ids(), (std::vector<std::string>{"2", "1"}));
}
