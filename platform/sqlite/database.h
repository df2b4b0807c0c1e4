#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include <qcoro/qcorotask.h>

#include "foundation/async/completion.h"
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
  // Runs fn on the worker and resumes on the UI thread (posted) once the job
  // has finished (for transactions: committed or rolled back).
  template <typename R, typename F>
  QCoro::Task<R> run(detail::JobKind kind, Tables tables, F fn) {
    foundation::assertOnUiThread("Database job");
    auto done = std::make_shared<foundation::PostedCompletion<R>>();
    // Held until the job has finished: a transaction's value counts only once committed.
    auto value = std::make_shared<std::optional<std::conditional_t<std::is_void_v<R>, bool, R>>>();
    auto body = [value, f = std::move(fn)](Connection& c) mutable {
      if constexpr (std::is_void_v<R>) {
        f(c);
      } else {
        value->emplace(f(c));
      }
    };
    worker_->submit(kind, std::move(tables), std::move(body), [done, value](std::exception_ptr e) {
      if (e) {
        done->fail(e);
      } else if constexpr (std::is_void_v<R>) {
        done->complete();
      } else {
        done->complete(std::move(**value));
      }
    });
    if constexpr (std::is_void_v<R>) {
      co_await *done;
    } else {
      R result = co_await *done;
      co_return result;
    }
  }

  std::shared_ptr<detail::Worker> worker_;
};

}  // namespace platform::sqlite
