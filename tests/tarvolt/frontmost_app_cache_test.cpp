/*
 * Checks FrontmostAppCache with look-ups that count their calls. A class seen for the first time
 * is resolved asynchronously, callers waiting on the same class share one look-up and its icon, a
 * known class is answered within resolve, and clear() forgets what was learned.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "tarvolt/os/frontmost_app_cache.h"
#include "tests/support/wait.h"

using namespace tarvolt;

namespace {

struct Counting {
  // Atomic because the look-ups run off the UI thread.
  std::atomic<int> entries{0}, icons{0};
};

FrontmostAppCache::Lookup lookupOf(std::shared_ptr<Counting> n) {
  return {[n](const QString& cls) -> std::optional<DesktopEntry> {
            ++n->entries;
            if (cls != "Editor") return std::nullopt;
            return DesktopEntry{"org.example.Editor", "Text Editor", "editor", "Editor", "editor"};
          },
          [n](unsigned long window, const std::optional<DesktopEntry>&) {
            ++n->icons;
            return std::optional<std::string>("icon-of-" + std::to_string(window));
          }};
}

}  // namespace

TEST(FrontmostAppCache, ANewClassIsAnsweredWithItsIconAndAKnownOneAtOnce) {
  auto n = std::make_shared<Counting>();
  FrontmostAppCache cache(lookupOf(n));
  std::vector<FrontmostApplication> answers;
  auto collect = [&](FrontmostApplication app) { answers.push_back(std::move(app)); };

  cache.resolve(7, "Editor", collect);
  // Asked again for another window before the first answer has come.
  cache.resolve(8, "Editor", collect);
  EXPECT_TRUE(answers.empty()) << "a new class is resolved off the UI thread";
  ASSERT_TRUE(test_support::waitUntil([&]() { return answers.size() == 2; }));
  EXPECT_EQ(answers[0].bundleId, "org.example.Editor");
  EXPECT_EQ(answers[0].name, "Text Editor");
  EXPECT_EQ(answers[0].icon, "icon-of-7") << "the first answer carries the icon";
  EXPECT_EQ(answers[1].icon, "icon-of-7");
  EXPECT_EQ(n->entries.load(), 1) << "one look-up for both";
  EXPECT_EQ(n->icons.load(), 1);

  EXPECT_EQ(cache.knownId("Editor"), "org.example.Editor");
  EXPECT_FALSE(cache.knownId("Unlisted")) << "not resolved yet";
  cache.resolve(9, "Editor", collect);
  ASSERT_EQ(answers.size(), 3u) << "a known class is answered in the call";
  EXPECT_EQ(answers[2].icon, "icon-of-7");

  // Answered in the call and, by the count of 3 at the end, without a look-up.
  cache.resolve(3, "", collect);
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers[3].bundleId, "") << "a window without class is nobody";

  cache.resolve(4, "Unlisted", collect);
  ASSERT_TRUE(test_support::waitUntil([&]() { return answers.size() == 5; }));
  EXPECT_EQ(answers[4].bundleId, "Unlisted") << "without an entry the class is the id";

  EXPECT_EQ(cache.knownId("Unlisted"), "Unlisted");
  cache.clear();
  EXPECT_FALSE(cache.knownId("Editor")) << "forgotten with the entries";
  cache.resolve(9, "Editor", collect);
  EXPECT_EQ(answers.size(), 5u) << "after a change of the entries the class is resolved again";
  ASSERT_TRUE(test_support::waitUntil([&]() { return answers.size() == 6; }));
  // Three look-ups: Editor, Unlisted, then Editor again after clear().
  EXPECT_EQ(n->entries.load(), 3);
}
