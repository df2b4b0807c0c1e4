#include "foundation/log/log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include "foundation/errors/exception.h"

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

std::string formatRecord(const LogRecord& r) {
  std::string line = std::string("[") + levelName(r.level) + "]";
  if (!r.name.empty()) line += " [" + r.name + "]";
  line += " " + r.message;
  if (r.error) line += "\n  error: " + *r.error;
  if (r.stackTrace && !r.stackTrace->empty()) line += "\n" + r.stackTrace->toString();
  return line;
}

class FileSink : public LogSink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  void write(const LogRecord& record) override {
    if (file_ == nullptr) return;
    std::fprintf(file_, "%s\n", formatRecord(record).c_str());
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

  Registry() {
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

}  // namespace

void logRecord(LogRecord record) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (r.stderrOn) r.stderrSink.write(record);
  if (r.fileSink) r.fileSink->write(record);
  for (LogSink* sink : r.sinks) sink->write(record);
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

void Log::log(LogLevel level, const std::string& message, const std::exception_ptr& error,
              const std::optional<StackTrace>& stackTrace) const {
  LogRecord record;
  record.level = level;
  record.name = name_;
  record.message = message;
  if (error) record.error = errorText(error);
  if (stackTrace) {
    record.stackTrace = stackTrace;
  } else if (error) {
    record.stackTrace = stackTraceOf(error);
  }
  logRecord(std::move(record));
}

}  // namespace foundation
