/*
 * Captures the calling thread's stack with backtrace, names each address through dladdr and the
 * C++ ABI demangler, and formats the frames one per line.
 */
#include "foundation/errors/stack_trace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>

namespace foundation {

std::string demangle(const char* name) {
  if (name == nullptr) return {};
  int status = 0;
  // The demangler allocates its result with malloc, hence the free; on failure the mangled text is
  // returned unchanged.
  char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  if (status != 0 || out == nullptr) return name;
  std::string result(out);
  std::free(out);
  return result;
}

StackTrace StackTrace::current(int skip) {
  constexpr int kMaxFrames = 64;
  void* addresses[kMaxFrames];
  const int count = ::backtrace(addresses, kMaxFrames);
  std::vector<StackFrame> frames;
  // Index 0 is current itself, so with skip 1 the walk starts at index 2; at most 64 frames are
  // read.
  for (int i = 1 + skip; i < count; ++i) {
    StackFrame frame;
    frame.address = reinterpret_cast<std::uintptr_t>(addresses[i]);
    Dl_info info{};
    if (::dladdr(addresses[i], &info) != 0) {
      frame.function = demangle(info.dli_sname);
      if (info.dli_fname != nullptr) frame.file = info.dli_fname;
    }
    // Reached when dladdr fails or finds no symbol name; the line number is never filled here.
    if (frame.function.empty()) frame.function = "<unknown>";
    frames.push_back(std::move(frame));
  }
  return StackTrace(std::move(frames));
}

std::string StackTrace::toString() const {
  std::string out;
  for (std::size_t i = 0; i < frames_.size(); ++i) {
    char address[32];
    std::snprintf(address, sizeof address, "0x%llx",
                  static_cast<unsigned long long>(frames_[i].address));
    if (!out.empty()) out += '\n';
    out += "#" + std::to_string(i) + " " + frames_[i].function + " (" + address + ")";
  }
  return out;
}

}  // namespace foundation
