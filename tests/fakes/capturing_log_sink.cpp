/*
 * Implements a log sink that registers itself when constructed and unregisters when destroyed,
 * keeping every record it receives. Each method takes the mutex, so writes from logging threads
 * cannot race with the test's reads; records() and matching() return copies.
 */
#include "tests/fakes/capturing_log_sink.h"

namespace foundation {

CapturingLogSink::CapturingLogSink() { addLogSink(this); }
CapturingLogSink::~CapturingLogSink() { removeLogSink(this); }

void CapturingLogSink::write(const LogRecord& record) {
  std::lock_guard lock(mutex_);
  records_.push_back(record);
}

std::vector<LogRecord> CapturingLogSink::records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

std::vector<LogRecord> CapturingLogSink::matching(const std::string& text,
                                                  const std::optional<std::string>& name) const {
  std::lock_guard lock(mutex_);
  std::vector<LogRecord> out;
  for (const auto& r : records_) {
    if (r.message.find(text) == std::string::npos) continue;
    if (name && r.name != *name) continue;
    out.push_back(r);
  }
  return out;
}

void CapturingLogSink::clear() {
  std::lock_guard lock(mutex_);
  records_.clear();
}

}  // namespace foundation
