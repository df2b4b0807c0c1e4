#pragma once

#include "foundation/errors/exception.h"

namespace corvane {

// A state store that could not be opened or written.
class StateStoreError : public foundation::Exception {
 public:
  using Exception::Exception;
};

// The store's lock file is locked by another holder (another instance of the
// application): the store is in use, not damaged, and nothing was touched.
// Deliberately not a StateStoreError: a handler that treats a failed open as
// damage and deletes the files must never catch this one.
class StateStoreLocked : public foundation::Exception {
 public:
  using Exception::Exception;
};

}  // namespace corvane
