/*
 * Exercises StreamController, ReplayStreamController and the streams they hand out: who receives
 * queued values, cancellation, operator chains, moves to taking listeners, replay, closing,
 * awaiting the first value and error routing. Each test adds values and then runs the queued
 * deliveries with flushEvents, or advances a FakeClock when a step awaits time. The subscription
 * returned by listen or listenTaking must be held. Destroying it, as the cancel test does, stops
 * delivery and fires the controller's cancel callback.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/async/clock.h"
#include "foundation/async/event_loop.h"
#include "foundation/log/log.h"
#include "foundation/stream/stream_controller.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/fakes/fake_clock.h"

using namespace foundation;

TEST(Stream, DeliversQueuedInOrderToCurrentListenersOnly) {
  StreamController<int> c;
  std::vector<int> a, b;
  // subA is attached before any add, so it sees 1, 2 and 3. subB attaches after 1 was queued but
  // before the flush, and it still gets only 2 and 3: a value goes to the listeners present when
  // it is added, not those present when it is delivered.
  auto subA = c.stream().listen([&](const int& v) { a.push_back(v); });
  c.add(1);
  EXPECT_TRUE(a.empty()) << "delivery is queued, not inline";
  auto subB = c.stream().listen([&](const int& v) { b.push_back(v); });
  c.add(2);
  c.add(3);
  flushEvents();
  EXPECT_EQ(a, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(b, (std::vector<int>{2, 3}));
}

TEST(Stream, CancelStopsDeliveryEvenForQueuedEvents) {
  StreamController<int> c;
  std::vector<int> got;
  bool cancelled = false;
  // The cancel callback is expected to run once the only subscription is destroyed, together with
  // hasListener turning false and the queued 1 being dropped.
  c.setOnCancel([&] { cancelled = true; });
  {
    auto sub = c.stream().listen([&](const int& v) { got.push_back(v); });
    c.add(1);
  }  // destroyed before the queued event runs
  flushEvents();
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(c.hasListener());
}

TEST(Stream, OperatorsMapWhereDistinct) {
  StreamController<int> c;
  std::vector<std::string> got;
  auto sub = c.stream()
                 .where([](const int& v) { return v >= 0; })
                 .distinct()
                 .map([](const int& v) { return std::to_string(v * 10); })
                 .listen([&](const std::string& s) { got.push_back(s); });
  // Traced: where drops -5, leaving 1, 1, 1, 2, 2, 1; distinct passes 1, 2, 1; map turns them into
  // "10", "20", "10".
  for (int v : {1, 1, -5, 1, 2, 2, 1}) c.add(v);
  flushEvents();
  // The negative value is filtered before distinct, so the repeated 1 around it is skipped.
  EXPECT_EQ(got, (std::vector<std::string>{"10", "20", "10"}));
}

TEST(Stream, DistinctKeepsNoRoomOfALargeEarlierValue) {
  StreamController<std::string> c;
  std::size_t heldCapacity = 0;
  auto sub = c.stream()
                 .distinct([&](const std::string& held, const std::string& next) {
                   // The comparator sees the held earlier value. When "next" arrives it is
                   // compared with "short", so a capacity under 1024 shows the held value no
                   // longer keeps the 20 << 20 = 20,971,520-character buffer of the first one.
                   heldCapacity = held.capacity();
                   return held == next;
                 })
                 .listen([](const std::string&) {});
  c.add(std::string(20 << 20, 'x'));
  c.add("short");
  c.add("next");
  flushEvents();
  EXPECT_LT(heldCapacity, 1024u) << "the 20 MB buffer outlived its value";
}

// The value added goes to the last listener moved when that one takes it (its buffer arrives,
// not a copy); listeners before it, taking or not, see the whole value, and a taking listener
// that is not the last, or listens through a source that cannot move, gets a copy.
TEST(Stream, TheLastTakingListenerGetsTheValueMovedTheOthersCopies) {
  // At 1 << 16 = 65,536 characters the string lives on the heap, so a move carries the same data
  // pointer and a copy gets a new one.
  const std::string text(1 << 16, 'x');
  struct Seen {
    std::string value;
    const char* buffer = nullptr;
  };
  const auto taking = [](Seen& seen) {
    // Records the address of the buffer the listener receives before moving it into Seen; the
    // moved string keeps that address, so it can be compared with the added one.
    return [&seen](std::string&& v) {
      seen.buffer = v.data();
      seen.value = std::move(v);
    };
  };
  {
    SCOPED_TRACE("a taking listener last");
    StreamController<std::string> c;
    Seen plain, early, last;
    auto a = c.stream().listen([&](const std::string& v) { plain.value = v; });
    auto b = c.stream().listenTaking(taking(early));
    auto d = c.stream().listenTaking(taking(last));
    std::string added = text;
    // Taken before the move: if the last listener is handed this same value, its recorded address
    // equals this one.
    const char* buffer = added.data();
    c.add(std::move(added));
    flushEvents();
    EXPECT_EQ(plain.value, text);
    EXPECT_EQ(early.value, text);
    EXPECT_NE(early.buffer, buffer) << "not the last listener: a copy";
    EXPECT_EQ(last.value, text);
    EXPECT_EQ(last.buffer, buffer) << "the last listener takes the value itself";
  }
  {
    SCOPED_TRACE("a plain listener after the taking one");
    StreamController<std::string> c;
    Seen first;
    std::string after;
    auto b = c.stream().listenTaking(taking(first));
    auto a = c.stream().listen([&](const std::string& v) { after = v; });
    // Here the taking listener is not the last, so it must get a copy, and the plain listener
    // after it still reads all 65,536 characters.
    c.add(std::string(text));
    flushEvents();
    EXPECT_EQ(first.value, text);
    EXPECT_EQ(after, text) << "the value was not moved away from a later listener";
  }
  {
    SCOPED_TRACE("through a source that cannot move");
    StreamController<std::string> c;
    Seen mapped;
    auto m = c.stream().map([](const std::string& v) { return v; }).listenTaking(taking(mapped));
    c.add(std::string(text));
    flushEvents();
    EXPECT_EQ(mapped.value, text);
  }
}

TEST(Stream, MapErrorBecomesErrorEvent) {
  StreamController<int> c;
  std::vector<std::string> errors;
  auto sub =
      c.stream()
          .map([](const int& v) -> int {
            // The throw for 2 becomes an error event on the mapped stream while 1 still passes,
            // and errorText gives back the exception's message.
            if (v == 2) throw std::runtime_error("bad two");
            return v;
          })
          .listen([](const int&) {}, [&](std::exception_ptr e) { errors.push_back(errorText(e)); });
  c.add(1);
  c.add(2);
  flushEvents();
  EXPECT_EQ(errors, (std::vector<std::string>{"bad two"}));
}

TEST(Stream, AsyncMapRunsOneAtATimeInOrder) {
  FakeClock clock;
  StreamController<int> c;
  std::vector<int> got;
  int running = 0, maxRunning = 0;
  // The coroutine is an immediately called lambda that takes everything as parameters. A capturing
  // coroutine lambda would keep its captures in the temporary lambda object, which is gone once
  // step returns.
  auto step = [&](const int& v) -> QCoro::Task<int> {
    return [](FakeClock& clk, int v, int& running, int& maxRunning) -> QCoro::Task<int> {
      ++running;
      maxRunning = std::max(maxRunning, running);
      // Earlier values take longer: without sequencing they would finish last.
      auto waiting = clk.delay(std::chrono::milliseconds(100 - v * 10));
      co_await std::move(waiting);
      --running;
      co_return v * 2;
    }(clock, v, running, maxRunning);
  };
  auto sub = c.stream().asyncMap(step).listen([&](const int& v) { got.push_back(v); });
  c.add(1);
  c.add(2);
  c.add(3);
  // got is checked without flushEvents, so the deliveries are expected to run while the clock
  // advances.
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(got, (std::vector<int>{2, 4, 6}));
  EXPECT_EQ(maxRunning, 1);
}

TEST(Stream, ReplayGivesLatestValueToNewListenersFirst) {
  ReplayStreamController<int> c;
  // Only the latest value is replayed: the late listener starts with 2, not 1 and 2, and value()
  // then follows to 3.
  c.add(1);
  c.add(2);
  std::vector<int> late;
  auto sub = c.stream().listen([&](const int& v) { late.push_back(v); });
  c.add(3);
  flushEvents();
  EXPECT_EQ(late, (std::vector<int>{2, 3}));
  EXPECT_EQ(c.value(), 3);
}

TEST(Stream, CloseSendsDoneAndLateListenersEndAtOnce) {
  StreamController<int> c;
  int done = 0;
  // The arguments are the data, error and done handlers, and an empty error handler is passed to
  // reach the third. After close the 9 is never delivered, and the late listener, which would fail
  // on any value, is only told it is done, which makes two done calls.
  auto sub = c.stream().listen([](const int&) {}, {}, [&] { ++done; });
  c.close();
  c.add(9);
  auto late = c.stream().listen([](const int&) { FAIL(); }, {}, [&] { ++done; });
  flushEvents();
  EXPECT_EQ(done, 2);
}

TEST(Stream, FirstAwaitsTheNextValue) {
  StreamController<std::string> c;
  // post queues the add, so it runs inside runUntilDone after first() is already listening, and
  // the task completes with that value.
  post([&] { c.add("hello"); });
  EXPECT_EQ(runUntilDone(c.stream().first()), "hello");
}

TEST(Stream, AnErrorStreamPostsItsErrorToEachListenerThatIsStillListening) {
  const auto stream = Stream<int>::error(std::make_exception_ptr(std::runtime_error("refused")));
  std::vector<std::string> errors;
  auto record = [&](std::exception_ptr e) { errors.push_back(errorText(e)); };
  // kept would fail on data or done, so an error stream delivers only its error and no done.
  // cancelled is destroyed before the flush, which leaves a single "refused".
  auto kept = stream.listen([](const int&) { FAIL(); }, record, [] { FAIL(); });
  {
    auto cancelled = stream.listen([](const int&) { FAIL(); }, record);
  }
  EXPECT_TRUE(errors.empty()) << "delivery is queued, not inline";
  flushEvents();
  EXPECT_EQ(errors, (std::vector<std::string>{"refused"}));
}

TEST(Stream, ErrorWithoutHandlerIsReportedAsUncaught) {
  CapturingLogSink logs;
  StreamController<int> c;
  // No error handler is given, so the added error should end up as one log record carrying its
  // message, captured by logs.
  auto sub = c.stream().listen([](const int&) {});
  c.addError(std::make_exception_ptr(std::runtime_error("nobody listens")));
  flushEvents();
  ASSERT_EQ(logs.records().size(), 1u);
  EXPECT_EQ(logs.records()[0].error, "nobody listens");
}
