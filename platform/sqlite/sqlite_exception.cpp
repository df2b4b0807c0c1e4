/*
 * Builds a SqliteException's text from its code and message, adding the failing statement when one
 * is given; the plain message goes to foundation::Exception alongside it.
 */
#include "platform/sqlite/sqlite_exception.h"

namespace platform::sqlite {

namespace {
std::string textOf(int code, const std::string& message, const std::string& sql) {
  std::string text = "SqliteException(" + std::to_string(code) + "): " + message;
  // An empty sql adds nothing: code 5 with message "x" gives "SqliteException(5): x", and with sql
  // "SELECT 1" it gives "SqliteException(5): x, while executing: SELECT 1".
  if (!sql.empty()) text += ", while executing: " + sql;
  return text;
}
}  // namespace

SqliteException::SqliteException(int code, const std::string& message, const std::string& sql,
                                 Trace trace, std::string reason)
    : foundation::Exception(message, textOf(code, message, sql), trace),
      code_(code),
      reason_(std::move(reason)) {}

}  // namespace platform::sqlite
