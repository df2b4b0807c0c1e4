/*
 * Covers ValueWrapper, a status tag with an optional value and optional ErrorDetails, and the
 * maybeWhen dispatcher. Transitions return a new wrapper and leave the receiver as it was. They
 * carry the value and error forward unless new ones are given. The wrap* helpers build a fresh
 * wrapper from a plain value. Equality compares status, value and error together, so two wrappers
 * with the same status can still differ.
 */
#include "corvane/core/errors/value_wrapper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvane/core/errors/maybe_when.h"
#include "foundation/errors/stack_trace.h"

namespace corvane {
namespace {

// One fixed trace shared by the tests, so that equality and the error text can be checked with a
// trace present.
const foundation::StackTrace kTrace({{"load", "a.cpp", 3, 0x10}});

TEST(Status, TextForm) {
  EXPECT_EQ(toString(Status::initial), "Status.initial");
  EXPECT_EQ(toString(Status::loading), "Status.loading");
  EXPECT_EQ(toString(Status::success), "Status.success");
  EXPECT_EQ(toString(Status::error), "Status.error");
}

TEST(ErrorDetails, EqualityCoversMessageAndTrace) {
  EXPECT_EQ(ErrorDetails("boom"), ErrorDetails("boom", std::nullopt));
  EXPECT_EQ(ErrorDetails("boom", kTrace), ErrorDetails("boom", kTrace));
  // A trace on one side only makes the details unequal.
  EXPECT_NE(ErrorDetails("boom", kTrace), ErrorDetails("boom"));
  EXPECT_NE(ErrorDetails("boom"), ErrorDetails("bang"));
}

// Non-error states print as "(status) ValueWrapper(value)", with null for an absent value and
// brackets for vectors.
TEST(ValueWrapper, TextForms) {
  EXPECT_EQ(wrapLoading(5).toString(), "(loading) ValueWrapper(5)");
  EXPECT_EQ(wrapInitial<int>().toString(), "(initial) ValueWrapper(null)");
  EXPECT_EQ(wrapSuccess(std::string("abc")).toString(), "(success) ValueWrapper(abc)");
  EXPECT_EQ(wrapSuccess(std::vector<int>{1, 2}).toString(), "(success) ValueWrapper([1, 2])");
  EXPECT_EQ(wrapInitial(5).toError(std::nullopt).toString(), "Error(null null)");
  EXPECT_EQ(wrapError<int>().toString(), "Error(null null)");
  // The error form prints "Error(message trace)" with null for each missing part and never prints
  // the value; here 5 does not appear.
  EXPECT_EQ(wrapError(5, ErrorDetails("boom")).toString(), "Error(boom null)");
  EXPECT_EQ(wrapError<int>(std::nullopt, ErrorDetails("boom", kTrace)).toString(),
            "Error(boom " + kTrace.toString() + ")");
}

TEST(ValueWrapper, GettersFollowStatusOnly) {
  // w still holds the old "x" error, yet every getter follows the success status alone.
  const auto w = wrapError(1, ErrorDetails("x")).toSuccess(2);
  EXPECT_TRUE(w.isSuccess());
  EXPECT_FALSE(w.isError());
  EXPECT_FALSE(w.isLoading());
  EXPECT_FALSE(w.isInitial());
  EXPECT_TRUE(wrapInitial<int>().isInitial());
  EXPECT_TRUE(wrapLoading<int>().isLoading());
  EXPECT_TRUE(wrapError<int>().isError());
}

TEST(ValueWrapper, TransitionsCarryValueAndErrorForward) {
  const ErrorDetails details("failed", kTrace);
  const auto failed = wrapSuccess(1).toError(details);
  EXPECT_EQ(failed.value(), 1);
  EXPECT_EQ(failed.error(), details);

  // error -> loading -> success keeps the old error while reporting success.
  const auto recovered = failed.toLoading().toSuccess(2);
  EXPECT_EQ(recovered.status(), Status::success);
  EXPECT_EQ(recovered.value(), 2);
  // Traced: success(1) becomes error with value 1, then loading, then success(2), which gives
  // value 2 with error "failed" still attached.
  EXPECT_EQ(recovered.error(), details);
  // ... so it is not the same state as a clean success.
  EXPECT_NE(recovered, wrapSuccess(2));

  // Absent arguments keep what the receiver holds.
  EXPECT_EQ(recovered.toSuccess(std::nullopt).value(), 2);
  EXPECT_EQ(failed.toError(std::nullopt).error(), details);
  EXPECT_EQ(failed.toLoading().value(), 1);
  // copyWith with nullopt keeps the value 1 that the receiver holds.
  EXPECT_EQ(failed.copyWith(Status::initial, std::nullopt).value(), 1);
  // Explicit arguments replace the value and the error.
  EXPECT_EQ(failed.copyWith(Status::initial, 9, ErrorDetails("new")).error(), ErrorDetails("new"));

  // The receiver is left as it was.
  EXPECT_EQ(failed.status(), Status::error);
  EXPECT_EQ(failed.value(), 1);
}

TEST(ValueWrapper, PlainValueWrappingStartsOver) {
  const auto fresh = wrapInitial<int>(std::nullopt);
  // Wrapping an absent value gives the same state as default construction: initial, no value, no
  // error.
  EXPECT_EQ(fresh, ValueWrapper<int>());
  EXPECT_FALSE(fresh.value());
  EXPECT_FALSE(fresh.error());
  EXPECT_EQ(wrapSuccess(3), ValueWrapper<int>(Status::success, 3));
  EXPECT_EQ(wrapLoading(std::optional<int>(4)), ValueWrapper<int>(Status::loading, 4));
  EXPECT_EQ(wrapError(3, ErrorDetails("e")),
            ValueWrapper<int>(Status::error, 3, ErrorDetails("e")));
}

// The success builder is used only for success. The loading builder is used only for loading, and
// only when one is given. Initial and error always fall through to orElse.
TEST(MaybeWhen, PicksBuilderByStatus) {
  auto orElse = [] { return std::string("else"); };
  auto success = [](const std::optional<int>& v) { return "success " + std::to_string(*v); };
  auto loading = [](const std::optional<int>& v) { return "loading " + describe(v); };

  EXPECT_EQ(maybeWhen(wrapSuccess(7), orElse, success), "success 7");
  EXPECT_EQ(maybeWhen(wrapInitial(7), orElse, success, loading), "else");
  EXPECT_EQ(maybeWhen(wrapError(7), orElse, success, loading), "else");
  EXPECT_EQ(maybeWhen(wrapLoading(7), orElse, success), "else");
  // Loading with no value still picks the loading builder, and describe prints the absent value as
  // null.
  EXPECT_EQ(maybeWhen(wrapLoading<int>(), orElse, success, loading), "loading null");
  // Passing nullptr counts as giving no loading builder.
  EXPECT_EQ(maybeWhen(wrapLoading(7), orElse, success, nullptr), "else");
}

}  // namespace
}  // namespace corvane
