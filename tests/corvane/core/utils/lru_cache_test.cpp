#include "corvane/core/utils/lru_cache.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

void fill(LruCache<int>& cache, int from, int to) {
  for (int i = from; i <= to; ++i) cache.put("k" + std::to_string(i), i);
}

TEST(LruCache, DropsTheOldestBeyondTheMaximum) {
  LruCache<int> cache(200);
  fill(cache, 1, 200);
  EXPECT_EQ(cache.size(), 200u);
  EXPECT_EQ(cache.put("k201", 201), 201);
  EXPECT_EQ(cache.size(), 200u);
  EXPECT_FALSE(cache.containsKey("k1"));
  EXPECT_EQ(cache.get("k1"), std::nullopt);
  EXPECT_EQ(cache.get("k2"), 2);
  EXPECT_EQ(cache.get("k201"), 201);
}

TEST(LruCache, GetRefreshesButContainsKeyDoesNot) {
  LruCache<int> cache(200);
  fill(cache, 1, 200);
  EXPECT_EQ(cache.get("k1"), 1);
  EXPECT_TRUE(cache.containsKey("k2"));
  cache.put("k201", 201);
  EXPECT_TRUE(cache.containsKey("k1"));
  EXPECT_FALSE(cache.containsKey("k2"));
}

TEST(LruCache, PutReplacesAndRefreshes) {
  LruCache<std::string> cache(2);
  cache.put("a", "1");
  cache.put("b", "2");
  cache.put("a", "3");
  cache.put("c", "4");
  EXPECT_EQ(cache.get("a"), "3");
  EXPECT_FALSE(cache.containsKey("b"));
  EXPECT_EQ(cache.size(), 2u);
}

TEST(LruCache, WeighedEntriesStayWithinTheLimit) {
  LruCache<std::string> cache(10, [](const std::string& v) { return v.size(); });
  cache.put("a", "1234");
  cache.put("b", "1234");
  cache.get("a");
  cache.put("c", "12345");  // 13 over 10: the least recently used goes, not the oldest put
  EXPECT_FALSE(cache.containsKey("b"));
  EXPECT_TRUE(cache.containsKey("a"));
  EXPECT_EQ(cache.weight(), 9u);
  // Replacing an entry gives its weight back before the new one is weighed.
  cache.put("c", "123456");
  EXPECT_EQ(cache.weight(), 10u);
  EXPECT_EQ(cache.size(), 2u);
  // Heavier than the whole limit: not kept, the entry it replaces dropped, the others left.
  EXPECT_EQ(cache.put("a", "12345678901"), "12345678901");
  EXPECT_FALSE(cache.containsKey("a"));
  EXPECT_EQ(cache.get("c"), "123456");
  EXPECT_EQ(cache.weight(), 6u);
}

}  // namespace
}  // namespace corvane
