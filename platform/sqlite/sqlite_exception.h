#pragma once

#include <string>

#include "foundation/errors/exception.h"

namespace platform::sqlite {

// An error reported by SQLite (or by opening the file), with SQLite's
// extended result code; the text names the statement that failed.
class SqliteException : public foundation::Exception {
 public:
  SqliteException(int code, const std::string& message, const std::string& sql = {},
                  Trace trace = Trace::record, std::string reason = {});

  int code() const { return code_; }
  // What went wrong in the system's or SQLite's few words, without a path or statement.
  const std::string& reason() const { return reason_.empty() ? message() : reason_; }

 private:
  int code_;
  std::string reason_;
};

}  // namespace platform::sqlite
