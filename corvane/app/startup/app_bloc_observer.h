#pragma once

#include "foundation/bloc/bloc_observer.h"

namespace corvane {

// The process-wide observer of the state holders: logs and reports their
// errors, with the holder's type as the report's hint. UI thread only, like the holders.
class AppBlocObserver : public foundation::BlocObserver {
 public:
  void onError(foundation::BlocBase& bloc, std::exception_ptr error,
               const foundation::StackTrace& stackTrace) override;
};

}  // namespace corvane
