/*
 * Routes records from Log through logRecord, which checks the rules and then writes to stderr, the
 * optional file and the added sinks, in that order, all under one process-wide lock. The registry
 * holding the sinks and rules is built on first use, reading TARVOLT_LOG_RULES and
 * TARVOLT_LOG_FILE once. A thread-local flag sends a record logged from inside a sink straight to
 * stderr instead of taking the lock again.
 */
#include "foundation/log/log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include "foundation/errors/exception.h"
#include "foundation/text/escaped_controls.h"

namespace foundation {

namespace {

const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::fine:
      return "FINE";
    case LogLevel::info:
      return "INFO";
    case LogLevel::warning:
      return "WARNING";
    case LogLevel::severe:
      return "SEVERE";
  }
  return "INFO";
}

std::optional<LogLevel> levelOf(std::string_view name) {
  // Only lower-case names are levels, so "clipboard.FINE=true" keeps "clipboard.FINE" as its
  // pattern.
  if (name == "fine") return LogLevel::fine;
  if (name == "info") return LogLevel::info;
  if (name == "warning") return LogLevel::warning;
  if (name == "severe") return LogLevel::severe;
  return std::nullopt;
}

std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Whether text matches pattern, where "*" stands for any run of characters.
bool matches(std::string_view pattern, std::string_view text) {
  const auto star = pattern.find('*');
  // Splits at the first star: the text must start with the part before it, then the rest of the
  // pattern is tried on each suffix from that point, the empty one included. For "a*c" and "abc",
  // "c" fails on "bc" but matches "c".
  if (star == std::string_view::npos) return pattern == text;
  if (text.substr(0, star) != pattern.substr(0, star)) return false;
  const std::string_view rest = pattern.substr(star + 1);
  for (std::size_t from = star; from <= text.size(); ++from)
    if (matches(rest, text.substr(from))) return true;
  return false;
}

// Prepended to every rule set, so any later rule can override it.
constexpr std::string_view kDefaultRules = "*.fine=false";

// Messages and errors quote outside text (links, names, servers' answers): on a terminal its
// control characters would be obeyed, so they are shown escaped.
std::string formatRecord(const LogRecord& r) {
  std::string line = std::string("[") + levelName(r.level) + "]";
  if (!r.name.empty()) line += " [" + r.name + "]";
  line += " " + escapedControls(r.message, /*keepLineBreaks=*/true);
  if (r.error) line += "\n  error: " + escapedControls(*r.error, /*keepLineBreaks=*/true);
  if (r.stackTrace && !r.stackTrace->empty()) line += "\n" + r.stackTrace->toString();
  return line;
}

class FileSink : public LogSink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  void write(const LogRecord& record) override {
    if (file_ == nullptr) return;
    std::fprintf(file_, "%s\n", formatRecord(record).c_str());
    // Flushed per record so that each line reaches the file or terminal at once, even if the
    // process then ends abruptly.
    std::fflush(file_);
  }

 private:
  std::FILE* file_;
};

struct Registry {
  std::mutex mutex;
  std::vector<LogSink*> sinks;
  bool stderrOn = true;
  FileSink stderrSink{stderr};
  std::unique_ptr<FileSink> fileSink;
  LogRules rules;

  Registry() {
    if (const char* text = std::getenv("TARVOLT_LOG_RULES")) {
      // Rejected entries go straight to the stderr sink, bypassing the rules and the stderrOn
      // switch, since the registry is still being built.
      std::vector<std::string> rejected;
      rules = LogRules(text, &rejected);
      for (const auto& entry : rejected) {
        LogRecord warning;
        warning.level = LogLevel::warning;
        warning.name = "Log";
        warning.message = "Ignored \"" + entry + "\" of TARVOLT_LOG_RULES: not a rule";
        stderrSink.write(warning);
      }
    }
    // An empty path means no file. If fdopen fails the descriptor is closed; if open fails, the
    // log simply has no file sink.
    if (const char* path = std::getenv("TARVOLT_LOG_FILE"); path != nullptr && *path != '\0') {
      // The user's only, like every file of ours.
      const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
      if (std::FILE* f = fd >= 0 ? ::fdopen(fd, "a") : nullptr) {
        fileSink = std::make_unique<FileSink>(f);
      } else if (fd >= 0) {
        ::close(fd);
      }
    }
  }
};

Registry& registry() {
  static Registry* r = new Registry();  // never destroyed: logging may run during exit
  return *r;
}

// Set while this thread writes a record: a sink that logs (or makes Qt warn) must not
// wait for the lock it holds.
thread_local bool writing = false;

}  // namespace

LogRules::LogRules(std::string_view text, std::vector<std::string>* rejected) {
  // Entries split at ";" or new lines. For the text "clipboard.fine=true" the whole is
  // "*.fine=false;clipboard.fine=true", two rules in that order; empty entries, as from ";;", are
  // skipped.
  const std::string all = std::string(kDefaultRules) + ";" + std::string(text);
  std::size_t start = 0;
  // The loop uses <= so that the entry after the last separator is read; end is clamped because
  // find returns npos there.
  while (start <= all.size()) {
    const std::size_t end = std::min(all.find_first_of(";\n", start), all.size());
    const std::string_view entry = trimmed(std::string_view(all).substr(start, end - start));
    start = end + 1;
    if (entry.empty()) continue;
    if (auto rule = parse(entry)) {
      rules_.push_back(std::move(*rule));
    } else if (rejected) {
      rejected->emplace_back(entry);
    }
  }
}

// "pattern[.level]=true|false"
std::optional<LogRules::Rule> LogRules::parse(std::string_view entry) {
  // The last "=" splits key from value; after trimming, the value must be exactly true or false.
  const auto equals = entry.rfind('=');
  if (equals == std::string_view::npos) return std::nullopt;
  std::string_view key = trimmed(entry.substr(0, equals));
  const std::string_view value = trimmed(entry.substr(equals + 1));
  if (value != "true" && value != "false") return std::nullopt;
  Rule rule;
  rule.on = value == "true";
  // The part after the last dot is a level only if it names one, so "Manager.watchClipboard=false"
  // keeps the whole key as a pattern for every level, while ".fine=true" leaves an empty key and
  // is rejected.
  if (const auto dot = key.rfind('.'); dot != std::string_view::npos) {
    rule.level = levelOf(key.substr(dot + 1));
    if (rule.level) key = key.substr(0, dot);
  }
  if (key.empty()) return std::nullopt;
  rule.pattern = std::string(key);
  return rule;
}

bool LogRules::allows(LogLevel level, std::string_view area, std::string_view name) const {
  // Newest rule first, so the first match is the last one given. A level-bound rule skips other
  // levels; the pattern is tried on the area, when there is one, then on the name. With no match
  // the record is allowed.
  for (auto it = rules_.rbegin(); it != rules_.rend(); ++it) {
    if (it->level && *it->level != level) continue;
    if ((!area.empty() && matches(it->pattern, area)) || matches(it->pattern, name)) return it->on;
  }
  return true;
}

void logRecord(LogRecord record) {
  // Already inside a sink on this thread: the mutex is not recursive, so the record goes straight
  // to stderr, unfiltered.
  if (writing) {
    std::fprintf(stderr, "%s\n", formatRecord(record).c_str());
    return;
  }
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (!r.rules.allows(record)) return;
  // The guard clears the flag even if a sink throws.
  struct Writing {
    Writing() { writing = true; }
    ~Writing() { writing = false; }
  } inWrite;
  if (r.stderrOn) r.stderrSink.write(record);
  if (r.fileSink) r.fileSink->write(record);
  for (LogSink* sink : r.sinks) sink->write(record);
}

void setLogRules(LogRules rules) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.rules = std::move(rules);
}

void addLogSink(LogSink* sink) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.sinks.push_back(sink);
}

void removeLogSink(LogSink* sink) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.sinks.erase(std::remove(r.sinks.begin(), r.sinks.end(), sink), r.sinks.end());
}

void setStderrLogging(bool on) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.stderrOn = on;
}

void Log::fine(const std::string& message) const { log(LogLevel::fine, message); }
void Log::info(const std::string& message) const { log(LogLevel::info, message); }
void Log::warning(const std::string& message) const { log(LogLevel::warning, message); }

void Log::error(const std::string& message, const std::exception_ptr& error,
                const std::optional<StackTrace>& stackTrace) const {
  log(LogLevel::severe, message, error, stackTrace);
}

void Log::failure(const std::string& message, const std::exception_ptr& error,
                  const std::optional<StackTrace>& stackTrace) const {
  // An empty trace rather than nullopt, so that log() derives none from the error and the severe
  // line shows no frames; the trace then goes out as a fine line, and only when there is one.
  log(LogLevel::severe, message, error, StackTrace());
  const StackTrace frames = stackTrace ? *stackTrace : error ? stackTraceOf(error) : StackTrace();
  if (!frames.empty()) log(LogLevel::fine, "Stack trace of: " + message, nullptr, frames);
}

void Log::log(LogLevel level, const std::string& message, const std::exception_ptr& error,
              const std::optional<StackTrace>& stackTrace) const {
  LogRecord record;
  record.level = level;
  record.name = name_;
  record.area = area_;
  record.message = message;
  if (error) record.error = errorText(error);
  // An explicit trace wins; otherwise the error's own is used, if there is an error.
  if (stackTrace) {
    record.stackTrace = stackTrace;
  } else if (error) {
    record.stackTrace = stackTraceOf(error);
  }
  logRecord(std::move(record));
}

}  // namespace foundation
