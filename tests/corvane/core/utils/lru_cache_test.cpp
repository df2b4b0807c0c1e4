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

}  // namespace
}  // namespace corvane
