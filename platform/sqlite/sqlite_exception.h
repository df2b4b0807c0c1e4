#pragma once

#include <string>

#include "foundation/errors/exception.h"

namespace platform::sqlite {

// An error reported by SQLite (or by opening the file), with SQLite's
// extended result code; the text names the statement that failed.
class SqliteException : public foundation::Exception {
 public:
  SqliteException(int code, const std::string& message, const std::string& sql = {},
                  Trace trace = Trace::record);

  int code() const { return code_; }

 private:
  int code_;
};

}  // namespace platform::sqlite
