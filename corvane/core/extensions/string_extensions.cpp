#include "corvane/core/extensions/string_extensions.h"

#include <cstddef>

#include "foundation/text/utf8.h"

// Hand-written rather than a regex engine: the address must follow ECMAScript
// rules ("$" only at the very end, Unicode white space for "\s"), which
// std::regex and QRegularExpression do not give on UTF-8.

namespace corvane {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isLabelChar(char c) { return isLetter(c) || isDigit(c) || c == '-' || c == '_'; }

// Where a run of characters accepted by pred, starting at pos, ends.
template <typename Pred>
std::size_t spanEnd(std::string_view text, std::size_t pos, Pred pred) {
  while (pos < text.size() && pred(text[pos])) ++pos;
  return pos;
}

// Labels of letters, digits, "-" or "_" each followed by ".", then a last
// label of at least two letters.
bool isDottedHost(std::string_view host) {
  const std::size_t lastDot = host.rfind('.');
  if (lastDot == std::string_view::npos) return false;
  const std::string_view last = host.substr(lastDot + 1);
  if (last.size() < 2 || spanEnd(last, 0, isLetter) != last.size()) return false;
  std::size_t pos = 0;
  while (pos <= lastDot) {
    const std::size_t end = spanEnd(host, pos, isLabelChar);
    if (end == pos || host[end] != '.') return false;
    pos = end + 1;
  }
  return true;
}

// Four groups of one to three digits joined by "."; the values are not checked.
bool isIpHost(std::string_view host) {
  std::size_t pos = 0;
  for (int group = 0; group < 4; ++group) {
    if (group > 0) {
      if (pos >= host.size() || host[pos] != '.') return false;
      ++pos;
    }
    const std::size_t end = spanEnd(host, pos, isDigit);
    if (end == pos || end - pos > 3) return false;
    pos = end;
  }
  return pos == host.size();
}

bool isPath(std::string_view rest) {
  if (rest.empty() || rest[0] != '/') return false;
  for (std::size_t pos = 1; pos < rest.size();) {
    const auto cp = foundation::utf8::decodeAt(rest, pos);
    if (cp.valid && foundation::utf8::isEcmaWhiteSpace(cp.value)) return false;
    pos += cp.length;
  }
  return true;
}

// An optional ":" port, then an optional path, then the end.
bool isPortAndPath(std::string_view rest) {
  if (rest.empty()) return true;
  if (rest[0] == ':') {
    const std::size_t end = spanEnd(rest, 1, isDigit);
    if (end == 1) return false;
    rest.remove_prefix(end);
    if (rest.empty()) return true;
  }
  return isPath(rest);
}

}  // namespace

bool isUrl(std::string_view text) {
  for (std::string_view scheme : {"https://", "http://"}) {
    if (text.substr(0, scheme.size()) == scheme) {
      text.remove_prefix(scheme.size());
      break;
    }
  }
  // Host characters never include ":" or "/", so each host form ends at the
  // first character it cannot hold.
  const auto hostFormEnd = [&](auto pred) { return spanEnd(text, 0, pred); };

  const std::size_t dottedEnd = hostFormEnd([](char c) { return isLabelChar(c) || c == '.'; });
  if (isDottedHost(text.substr(0, dottedEnd)) && isPortAndPath(text.substr(dottedEnd))) {
    return true;
  }
  constexpr std::string_view kLocalhost = "localhost";
  if (text.substr(0, kLocalhost.size()) == kLocalhost &&
      isPortAndPath(text.substr(kLocalhost.size()))) {
    return true;
  }
  const std::size_t ipEnd = hostFormEnd([](char c) { return isDigit(c) || c == '.'; });
  return isIpHost(text.substr(0, ipEnd)) && isPortAndPath(text.substr(ipEnd));
}

}  // namespace corvane
