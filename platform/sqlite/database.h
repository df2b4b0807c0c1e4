#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include <qcoro/qcorotask.h>

#include "foundation/async/event_loop.h"
#include "foundation/async/thread_check.h"
#include "platform/sqlite/connection.h"
#include "platform/sqlite/live_query.h"
#include "platform/sqlite/sqlite_value.h"
#include "platform/sqlite/worker.h"

namespace platform::sqlite {

// While it lives, writes of this database re-run no watch; when it goes,
// each watch whose tables were written meanwhile re-runs once. Transactions
// stay as they were.
class NotificationHold {
 public:
  NotificationHold() = default;
  explicit NotificationHold(std::weak_ptr<detail::Worker> worker);
  ~NotificationHold() { release(); }
  NotificationHold(NotificationHold&& other) noexcept : worker_(std::move(other.worker_)) {
    other.worker_.reset();
  }
  NotificationHold& operator=(NotificationHold&& other) noexcept;
  NotificationHold(const NotificationHold&) = delete;
  NotificationHold& operator=(const NotificationHold&) = delete;

  void release();

 private:
  std::weak_ptr<detail::Worker> worker_;
};

namespace detail {

template <typename R>
struct JobState {
  std::conditional_t<std::is_void_v<R>, bool, std::optional<R>> value{};
  std::exception_ptr error;
  std::coroutine_handle<> handle;
};

// Suspends the calling coroutine until the job has run on the worker, then
// resumes it on the UI thread.
template <typename R>
struct JobAwaiter {
  std::shared_ptr<Worker> worker;
  JobKind kind;
  Tables tables;
  std::function<R(Connection&)> fn;
  std::shared_ptr<JobState<R>> state = std::make_shared<JobState<R>>();

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    state->handle = h;
    auto s = state;
    auto body = [s, f = std::move(fn)](Connection& c) {
      if constexpr (std::is_void_v<R>) {
        f(c);
      } else {
        s->value.emplace(f(c));
      }
    };
    worker->submit(kind, std::move(tables), std::move(body), [s](std::exception_ptr e) {
      s->error = e;
      foundation::post([s]() { s->handle.resume(); });
    });
  }
  R await_resume() {
    if (state->error) std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<R>) return std::move(*state->value);
  }
};

}  // namespace detail

// One SQLite database: a worker thread with its own connection, opened at the
// first job with WAL journaling and NORMAL sync, then migrated. Jobs are
// awaited from the UI thread (checked in debug builds); their functions run on
// the worker and must only touch what they capture by value.
class Database {
 public:
  explicit Database(DatabaseOptions options);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  template <typename F>
  auto read(F fn) -> QCoro::Task<std::invoke_result_t<F, Connection&>> {
    return run<std::invoke_result_t<F, Connection&>>(detail::JobKind::read, {}, std::move(fn));
  }
  // Statements in autocommit mode; the tables' watches re-run afterwards.
  template <typename F>
  auto write(Tables tables, F fn) -> QCoro::Task<std::invoke_result_t<F, Connection&>> {
    return run<std::invoke_result_t<F, Connection&>>(detail::JobKind::write, std::move(tables),
                                                     std::move(fn));
  }
  // All of fn or nothing; the tables' watches re-run after the commit.
  template <typename F>
  auto transaction(Tables tables, F fn) -> QCoro::Task<std::invoke_result_t<F, Connection&>> {
    return run<std::invoke_result_t<F, Connection&>>(detail::JobKind::transaction,
                                                     std::move(tables), std::move(fn));
  }

  NotificationHold holdNotifications() { return NotificationHold(worker_); }

  // Closes the connection once the jobs queued so far have run; jobs after it
  // fail. Ready when closed; waiting is up to the caller (quitting waits for a
  // bounded time only).
  std::shared_future<void> close() { return worker_->close(); }

  // A stream of query results: the first result when listened to, then one
  // after each committed write to the tables. Listeners share one query; the
  // query runs on the worker (convert rows there) and results arrive on the
  // UI thread.
  template <typename F>
  auto watch(Tables tables, F query) -> foundation::Stream<std::invoke_result_t<F, Connection&>> {
    foundation::assertOnUiThread("Database::watch");
    using R = std::invoke_result_t<F, Connection&>;
    auto live = std::make_shared<LiveQuery<R>>(worker_, std::move(tables),
                                               std::function<R(Connection&)>(std::move(query)));
    return live->stream();
  }

 private:
  template <typename R>
  static QCoro::Task<R> runJob(detail::JobAwaiter<R> awaiter) {
    if constexpr (std::is_void_v<R>) {
      co_await awaiter;
    } else {
      R result = co_await awaiter;
      co_return result;
    }
  }
  template <typename R, typename F>
  QCoro::Task<R> run(detail::JobKind kind, Tables tables, F fn) {
    foundation::assertOnUiThread("Database job");
    return runJob<R>(detail::JobAwaiter<R>{worker_, kind, std::move(tables),
                                           std::function<R(Connection&)>(std::move(fn))});
  }

  std::shared_ptr<detail::Worker> worker_;
};

}  // namespace platform::sqlite
