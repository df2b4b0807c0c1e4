/*
 * Holds the process-wide crash client and its two capture paths. init makes the client, stores it
 * in a mutex-guarded slot, installs the uncaught-error and terminate hooks when the client is on,
 * then runs the application and reports any error that escapes it. captureException builds an
 * event from a copy of the scope, passes it through the before-send hook, wraps it in an envelope
 * and posts it asynchronously. It counts sends in flight so that close can wait for them.
 * captureUncaught follows the same path at fatal level but blocks, bounded by the shutdown
 * time-out.
 */
#include "sdk/crash_reporter/crash_reporter.h"

#include <cxxabi.h>

#include <QElapsedTimer>
#include <QUuid>
#include <cstdlib>
#include <typeinfo>

#include <qcoro/qcorotimer.h>

#include "foundation/async/detach.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"
#include "sdk/crash_reporter/envelope.h"

namespace sdk {

using foundation::Json;
using foundation::StackTrace;

namespace {

const foundation::Log kLog("crash", "CrashReporter");

std::mutex currentMutex;
// The slot is returned by reference; every use shown here takes currentMutex first.
std::shared_ptr<CrashReporter>& currentSlot() {
  static auto* slot = new std::shared_ptr<CrashReporter>();  // never destroyed: used at exit
  return *slot;
}

std::string demangle(const char* name) {
  return name == nullptr ? "unknown" : foundation::demangle(name);
}

// The error is rethrown to learn its dynamic type. A std::exception subclass is named through
// typeid of the object; any other thrown value is named through the ABI's current exception type,
// so a thrown int gives the demangled name of int. A null pointer gives "unknown".
std::string exceptionType(const std::exception_ptr& error) {
  if (!error) return "unknown";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return demangle(typeid(e).name());
  } catch (...) {
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type != nullptr ? demangle(type->name()) : "unknown";
  }
}

// The Id128 form is 32 hex digits with no braces or dashes, which matches the event id format.
std::string newEventId() { return QUuid::createUuid().toString(QUuid::Id128).toStdString(); }

// The error hooks, installed once for the process-wide client.
std::atomic<bool> hooksInstalled{false};
std::terminate_handler previousTerminate = nullptr;

[[noreturn]] void onTerminate() {
  static std::atomic<bool> entered{false};
  // Only the first terminate reports. A second one, from inside the report or from another thread,
  // goes straight on to the previous handler and abort.
  if (!entered.exchange(true)) {
    if (auto client = CrashReporter::current()) {
      std::exception_ptr error = std::current_exception();
      if (error) {
        client->captureUncaught(error, foundation::stackTraceOf(error));
      } else {
        // With no active exception there is no error to describe, so a made-up exception is
        // reported with the current stack.
        client->captureUncaught(std::make_exception_ptr(foundation::Exception(
                                    "std::terminate was called without an active exception")),
                                StackTrace::current());
      }
    }
  }
  // Chaining keeps the behaviour of any handler installed earlier. abort ends the process when
  // that handler returns or when there is none, as [[noreturn]] requires.
  if (previousTerminate != nullptr) previousTerminate();
  std::abort();
}

void installErrorHooks() {
  foundation::setUncaughtErrorHandler([](std::exception_ptr error, const StackTrace& trace) {
    if (auto client = CrashReporter::current()) client->captureUncaught(error, trace);
  });
  // The uncaught-error handler is replaced on every call, but the terminate handler is swapped in
  // only once. This keeps previousTerminate from ever holding onTerminate itself.
  if (!hooksInstalled.exchange(true)) previousTerminate = std::set_terminate(&onTerminate);
}

}  // namespace

// scope_ is declared after options_, so it reads the moved-in options_ member and not the
// moved-from parameter.
CrashReporter::CrashReporter(CrashReporterOptions options, std::shared_ptr<HttpTransport> transport,
                             std::shared_ptr<foundation::Clock> clock)
    : options_(std::move(options)),
      transport_(std::move(transport)),
      clock_(std::move(clock)),
      scope_(options_.maxBreadcrumbs) {
  // The DSN holds the project's key: it never goes to the log.
  if (options_.dsn.empty()) {
    kLog.info("Crash reporting is off: no DSN is set");
    return;
  }
  dsn_ = Dsn::parse(options_.dsn);
  // A failed parse leaves dsn_ empty, which keeps isEnabled false for the client's whole life.
  if (!dsn_) kLog.warning("Crash reporting is off: the DSN is not a usable HTTPS address");
}

bool CrashReporter::isEnabled() const { return dsn_.has_value() && transport_ && !closed_; }

CrashScope CrashReporter::scope() const {
  std::lock_guard lock(scopeMutex_);
  // A copy is returned so that callers can read the scope without holding the lock.
  return scope_;
}

void CrashReporter::addBreadcrumb(CrashBreadcrumb crumb) {
  if (!isEnabled()) return;
  if (!crumb.timestamp) crumb.timestamp = clock_->now();
  std::lock_guard lock(scopeMutex_);
  scope_.addBreadcrumb(std::move(crumb));
}

void CrashReporter::configureScope(const ScopeCallback& change) {
  if (!isEnabled()) return;
  std::lock_guard lock(scopeMutex_);
  // The callback runs while holding the non-recursive mutex. It must not call scope, addBreadcrumb
  // or configureScope on this client, or it will block forever.
  change(scope_);
}

CrashEvent CrashReporter::makeEvent(const std::exception_ptr& error, const StackTrace& stackTrace,
                                    CrashLevel level, const ScopeCallback& withScope) const {
  CrashEvent event;
  event.eventId = newEventId();
  event.timestamp = clock_->now();
  event.level = level;
  event.release = options_.release;
  event.environment = options_.environment;
  // The scope is copied so that withScope changes only this event. applyTo runs after withScope,
  // so the adjusted copy is what the event carries.
  CrashScope scope = this->scope();
  if (withScope) withScope(scope);
  scope.applyTo(event);
  if (options_.sendDefaultPii) {
    // A user and the placeholder address are added only when none is set; a user's own address is
    // kept.
    if (!event.user) event.user = CrashUser{};
    if (!event.user->ipAddress) event.user->ipAddress = "{{auto}}";
  }
  event.exceptions.push_back(
      CrashException{exceptionType(error), foundation::errorText(error), stackTrace});
  return event;
}

CrashEvent CrashReporter::beforeSend(CrashEvent event, const Json& hint) const {
  if (!options_.beforeSend) return event;
  return options_.beforeSend(std::move(event), hint);
}

HttpRequest CrashReporter::envelopeRequest(const CrashEvent& event) const {
  HttpRequest request;
  request.url = dsn_->envelopeUrl();
  // The header carries the project's public key and the client as "tarvolt.crash_reporter/1.0.0".
  const std::string auth = std::string("Sentry sentry_version=7, sentry_key=") + dsn_->publicKey +
                           ", sentry_client=" + kClientName + "/" + kClientVersion;
  request.headers = {{"X-Sentry-Auth", QByteArray::fromStdString(auth)},
                     {"Content-Type", "application/x-sentry-envelope"}};
  // The send time is read from the clock again, separately from the event's own timestamp.
  request.body = encodeEnvelope(event, dsn_->text, clock_->now());
  return request;
}

QCoro::Task<std::string> CrashReporter::captureException(std::exception_ptr error,
                                                         std::optional<StackTrace> stackTrace,
                                                         ScopeCallback withScope, Json hint) {
  if (!isEnabled()) co_return std::string();
  // self keeps the client alive across the co_await even if the last outside owner lets go.
  auto self = shared_from_this();
  const StackTrace trace = stackTrace ? *stackTrace : foundation::stackTraceOf(error);
  CrashEvent event = beforeSend(makeEvent(error, trace, CrashLevel::error, withScope), hint);
  HttpRequest request = envelopeRequest(event);
  // The count rises before the post and falls after it. A throwing transport is turned into a
  // failed response, so the count always drops again and close is not kept waiting.
  ++inFlight_;
  HttpResponse response;
  try {
    auto sending = transport_->post(std::move(request));
    response = co_await std::move(sending);
  } catch (...) {
    response.error = foundation::errorText(std::current_exception());
  }
  --inFlight_;
  if (!response.ok()) {
    kLog.warning("Crash report was not delivered: " + response.describe());
    // Failure gives the same empty id as a client that is off.
    co_return std::string();
  }
  co_return event.eventId;
}

bool CrashReporter::captureUncaught(std::exception_ptr error, const StackTrace& stackTrace) {
  if (!isEnabled()) return false;
  // Everything, including the before-send hook, is inside the try, so this function never throws
  // back into the terminate path.
  try {
    CrashEvent event =
        beforeSend(makeEvent(error, stackTrace, CrashLevel::fatal, {}), Json::object());
    const HttpResponse response =
        transport_->postBlocking(envelopeRequest(event), options_.shutdownTimeout);
    if (!response.ok()) kLog.warning("Crash report was not delivered: " + response.describe());
    return response.ok();
  } catch (...) {
    kLog.error("Crash report could not be made", std::current_exception());
    return false;
  }
}

QCoro::Task<void> CrashReporter::close() {
  if (!isEnabled()) co_return;
  auto self = shared_from_this();
  // Setting closed_ first makes isEnabled false, so new captures return at once while earlier ones
  // finish. Sends are not cancelled. Polling every 10 ms against a 2000 ms time-out means at most
  // about 200 pauses.
  closed_ = true;
  QElapsedTimer waited;
  waited.start();
  while (inFlight_ > 0 && waited.elapsed() < options_.shutdownTimeout.count()) {
    auto pause = QCoro::sleepFor(std::chrono::milliseconds(10));
    co_await std::move(pause);
  }
}

QCoro::Task<void> CrashReporter::init(CrashReporterOptions options,
                                      std::function<QCoro::Task<void>()> appRunner,
                                      std::shared_ptr<HttpTransport> transport) {
  // A client made without a transport falls back to the default one.
  if (!transport) transport = defaultHttpTransport();
  auto client = std::make_shared<CrashReporter>(std::move(options), std::move(transport));
  {
    std::lock_guard lock(currentMutex);
    // A client set by an earlier init is replaced. The slot is filled before the hooks are
    // installed, so a hook that fires sees the new client.
    currentSlot() = client;
  }
  if (client->isEnabled()) installErrorHooks();
  if (!appRunner) co_return;
  std::exception_ptr escaped;
  try {
    auto running = appRunner();
    co_await std::move(running);
  } catch (...) {
    escaped = std::current_exception();
  }
  // The escaped error is reported at fatal level and blocking. init then returns normally and does
  // not rethrow.
  if (escaped) {
    const StackTrace trace = foundation::stackTraceOf(escaped);
    // The runner is start-up, which has told the user: the frames go to the report.
    kLog.failure("The application ended with an error", escaped, trace);
    client->captureUncaught(escaped, trace);
  }
}

std::shared_ptr<CrashReporter> CrashReporter::current() {
  std::lock_guard lock(currentMutex);
  return currentSlot();
}

void CrashReporter::resetForTesting() {
  {
    std::lock_guard lock(currentMutex);
    currentSlot().reset();
  }
  foundation::setUncaughtErrorHandler({});
  // exchange clears the flag, so a later init installs the terminate handler again. The previous
  // handler is restored only when this code had installed one.
  if (hooksInstalled.exchange(false)) std::set_terminate(previousTerminate);
}

}  // namespace sdk
