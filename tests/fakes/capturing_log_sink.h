#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/log/log.h"

namespace foundation {

// Records every log line while it exists (for tests).
class CapturingLogSink : public LogSink {
 public:
  CapturingLogSink();
  ~CapturingLogSink() override;
  CapturingLogSink(const CapturingLogSink&) = delete;
  CapturingLogSink& operator=(const CapturingLogSink&) = delete;

  void write(const LogRecord& record) override;
  std::vector<LogRecord> records() const;
  // Records whose message contains the text (and, when given, of that logger).
  std::vector<LogRecord> matching(const std::string& text,
                                  const std::optional<std::string>& name = std::nullopt) const;
  bool contains(const std::string& text) const { return !matching(text).empty(); }
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LogRecord> records_;
};

}  // namespace foundation
