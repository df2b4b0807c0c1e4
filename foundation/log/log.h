#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/errors/stack_trace.h"
#include "foundation/export.h"

namespace foundation {

enum class LogLevel { fine = 500, info = 800, warning = 900, severe = 1000 };

struct TARVOLT_ENGINE_EXPORT LogRecord {
  LogLevel level = LogLevel::info;
  std::string name;  // the logger name; empty for unnamed lines
  std::string message;
  std::optional<std::string> error;  // the error's text, when one was given
  std::optional<StackTrace> stackTrace;
};

// Where log records go. Sinks are called on the thread that logs.
class TARVOLT_ENGINE_EXPORT LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void write(const LogRecord& record) = 0;
};

// Sends a record to every installed sink (stderr by default, plus the file
// named by TARVOLT_LOG_FILE when set).
TARVOLT_ENGINE_EXPORT void logRecord(LogRecord record);

// Adds or removes a sink; the caller keeps the sink alive while installed.
TARVOLT_ENGINE_EXPORT void addLogSink(LogSink* sink);
TARVOLT_ENGINE_EXPORT void removeLogSink(LogSink* sink);
// Whether the standard-error sink is on (tests turn it off to keep output short).
TARVOLT_ENGINE_EXPORT void setStderrLogging(bool on);

// A named logger: Log("WindowController").info("..."). Thread-safe: sinks run under one lock.
class TARVOLT_ENGINE_EXPORT Log {
 public:
  Log() = default;
  explicit Log(std::string name) : name_(std::move(name)) {}

  void fine(const std::string& message) const;
  void info(const std::string& message) const;
  void warning(const std::string& message) const;
  // An error line with the error's text and its stack trace.
  void error(const std::string& message, const std::exception_ptr& error = nullptr,
             const std::optional<StackTrace>& stackTrace = std::nullopt) const;
  void log(LogLevel level, const std::string& message, const std::exception_ptr& error = nullptr,
           const std::optional<StackTrace>& stackTrace = std::nullopt) const;

  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

}  // namespace foundation
