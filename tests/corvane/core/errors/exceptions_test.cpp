/*
 * Pins down the error types' text form and the list helpers. Each exception prints as "Type ->
 * message" and can be caught as a foundation::Exception that carries a stack trace. mapList and
 * fromJsonList keep element order and map absent input to nullopt. fromJsonList lets nlohmann type
 * errors escape instead of skipping bad elements.
 */
#include "corvane/core/errors/exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvane/core/errors/list_mappers.h"

namespace corvane {
namespace {

TEST(Exceptions, TextIsTypeArrowMessage) {
  EXPECT_STREQ(ServerException("s").what(), "ServerException -> s");
  EXPECT_STREQ(NetworkException("timed out").what(), "NetworkException -> timed out");
  EXPECT_STREQ(CacheException("disk full").what(), "CacheException -> disk full");
  // An empty message still keeps the arrow and its trailing space.
  EXPECT_STREQ(AuthenticationException("").what(), "AuthenticationException -> ");
  // message() gives only the text, without the type prefix.
  EXPECT_EQ(CacheException("disk full").message(), "disk full");
}

TEST(Exceptions, CaughtAsFoundationException) {
  try {
    throw CacheException("x");
  } catch (const foundation::Exception& e) {
    // errorText on the in-flight exception gives the same "Type -> message" text that what()
    // gives.
    EXPECT_EQ(foundation::errorText(std::current_exception()), "CacheException -> x");
    EXPECT_FALSE(e.stackTrace().empty());
  }
}

TEST(ListMappers, MapListKeepsOrderAndAbsence) {
  const auto twice = [](const int& v) { return v * 2; };
  // Absence and emptiness stay apart: an absent list gives nullopt, while an empty list gives an
  // empty vector.
  EXPECT_EQ(mapList(std::optional<std::vector<int>>(), twice), std::nullopt);
  EXPECT_EQ(mapList(std::optional<std::vector<int>>(std::vector<int>{}), twice),
            std::vector<int>{});
  EXPECT_EQ(mapList(std::optional<std::vector<int>>({3, 1, 2}), twice),
            (std::vector<int>{6, 2, 4}));
}

TEST(ListMappers, FromJsonListReadsObjects) {
  using foundation::Json;
  const auto name = [](const Json& j) { return j.at("name").get<std::string>(); };
  EXPECT_EQ(fromJsonList(Json(), name), std::nullopt);
  EXPECT_EQ(fromJsonList(Json::array(), name), std::vector<std::string>{});
  EXPECT_EQ(fromJsonList(Json::parse(R"([{"name":"b"},{"name":"a"}])"), name),
            (std::vector<std::string>{"b", "a"}));
  // The string element "a" makes at("name") throw, so one bad element fails the whole list.
  EXPECT_THROW(fromJsonList(Json::parse(R"([{"name":"b"},"a"])"), name),
               nlohmann::json::type_error);
  EXPECT_THROW(fromJsonList(Json::parse(R"([null])"), name), nlohmann::json::type_error);
  // A non-null, non-array top level is not treated as absent; it throws as well.
  EXPECT_THROW(fromJsonList(Json("a"), name), nlohmann::json::type_error);
}

}  // namespace
}  // namespace corvane
