#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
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
  std::string area;  // the logger's area, for the rules below; not part of the line
};

// Where log records go. Sinks are called on the thread that logs.
class TARVOLT_ENGINE_EXPORT LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void write(const LogRecord& record) = 0;
};

// Which records are written at all, in the manner of QT_LOGGING_RULES. A rule is
// "pattern.level=true" or "pattern.level=false"; without ".level" it covers every level
// (fine, info, warning, severe). The pattern is an area ("clipboard") or a logger name
// ("FlutterClipboardManager.watchClipboard"), and "*" in it stands for any run of
// characters. Rules are separated by ";" or new lines; the last rule that matches a record
// decides, and every program starts from "*.fine=false". The environment's
// TARVOLT_LOG_RULES is read once, when the log is first used; for example
//   TARVOLT_LOG_RULES="clipboard.fine=true"      fine lines of the clipboard's loggers too
//   TARVOLT_LOG_RULES="*=false;*.severe=true"    failures only
// Qt's own messages come under the area "qt" (see qt_messages.h).
class TARVOLT_ENGINE_EXPORT LogRules {
 public:
  // The default rule followed by those of text; entries that are not rules are skipped and,
  // when rejected is given, added to it.
  explicit LogRules(std::string_view text = {}, std::vector<std::string>* rejected = nullptr);

  bool allows(LogLevel level, std::string_view area, std::string_view name) const;
  bool allows(const LogRecord& r) const { return allows(r.level, r.area, r.name); }

 private:
  struct Rule {
    std::string pattern;
    std::optional<LogLevel> level;  // nothing: every level
    bool on = true;
  };
  static std::optional<Rule> parse(std::string_view entry);

  std::vector<Rule> rules_;
};

// Sends a record that the rules allow to every installed sink (stderr by default, plus the
// file named by TARVOLT_LOG_FILE when set).
TARVOLT_ENGINE_EXPORT void logRecord(LogRecord record);

// Replaces the rules read from TARVOLT_LOG_RULES.
TARVOLT_ENGINE_EXPORT void setLogRules(LogRules rules);

// Adds or removes a sink; the caller keeps the sink alive while installed.
TARVOLT_ENGINE_EXPORT void addLogSink(LogSink* sink);
TARVOLT_ENGINE_EXPORT void removeLogSink(LogSink* sink);
// Whether the standard-error sink is on (tests turn it off to keep output short).
TARVOLT_ENGINE_EXPORT void setStderrLogging(bool on);

// A named logger, declared once per class or area:
//   const foundation::Log kLog("window", "WindowController");  ...  kLog.info("...");
// The name is what the line shows; the area groups the loggers of one part of the program
// for the rules above. Log("Name") has no area of its own, Log::unnamed("area") writes lines
// without a logger name. Thread-safe: sinks run under one lock.
class TARVOLT_ENGINE_EXPORT Log {
 public:
  Log() = default;
  explicit Log(std::string name) : name_(std::move(name)) {}
  Log(std::string area, std::string name) : area_(std::move(area)), name_(std::move(name)) {}
  static Log unnamed(std::string area) { return Log(std::move(area), std::string()); }

  void fine(const std::string& message) const;
  void info(const std::string& message) const;
  void warning(const std::string& message) const;
  // An error line with the error's text and its stack trace.
  void error(const std::string& message, const std::exception_ptr& error = nullptr,
             const std::optional<StackTrace>& stackTrace = std::nullopt) const;
  void log(LogLevel level, const std::string& message, const std::exception_ptr& error = nullptr,
           const std::optional<StackTrace>& stackTrace = std::nullopt) const;
  // A failure that the user is told about in words of its own (a start-up that fails): the
  // error line without its stack trace, which follows in a fine line of its own, so that the
  // terminal shows no frames unless fine lines are asked for.
  void failure(const std::string& message, const std::exception_ptr& error,
               const std::optional<StackTrace>& stackTrace = std::nullopt) const;

  const std::string& name() const { return name_; }
  const std::string& area() const { return area_; }

 private:
  std::string area_;
  std::string name_;
};

}  // namespace foundation
