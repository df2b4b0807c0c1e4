/*
 * Sends every state holder's error to the "errors" log and to Observability::report, tagging the
 * report with the holder's type name.
 */
#include "corvane/app/startup/app_bloc_observer.h"

#include "corvane/core/observability/observability.h"
#include "foundation/bloc/bloc_base.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"

namespace corvane {

namespace {

const foundation::Log kLog = foundation::Log::unnamed("errors");

}  // namespace

void AppBlocObserver::onError(foundation::BlocBase& bloc, std::exception_ptr error,
                              const foundation::StackTrace& stackTrace) {
  // One log line carries the holder's type, the error text and the stack trace.
  kLog.error("onError(" + bloc.typeName() + ", " + foundation::errorText(error) + ", " +
             stackTrace.toString() + ")");
  Observability::report(error, stackTrace, foundation::Json{{"bloc", bloc.typeName()}});
}

}  // namespace corvane
