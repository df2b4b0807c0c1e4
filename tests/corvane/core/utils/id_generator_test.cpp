/*
 * Checks that IdGenerator::generate returns lowercase version-4 UUID strings and that 200 calls
 * give 200 distinct ids.
 */
#include "corvane/core/utils/id_generator.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace corvane {
namespace {

TEST(IdGenerator, GivesDistinctVersion4Uuids) {
  // Version digit 4, then a variant digit of 8, 9, a or b.
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string id = IdGenerator::generate();
    ASSERT_TRUE(std::regex_match(id, form)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 200u);
}

}  // namespace
}  // namespace corvane
