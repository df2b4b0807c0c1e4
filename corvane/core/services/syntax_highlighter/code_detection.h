#pragma once

#include <QStringView>
#include <array>
#include <optional>
#include <string>

namespace corvane::code_detection {

// The code markers, each a hand-written check with the answers of the
// ECMAScript expression beside it (\s Unicode white space, \w and \b ASCII),
// in linear time: clipboard text can be megabytes of truncated JSON, on
// which backtracking expressions take minutes.
inline constexpr int kMarkerCount = 19;
bool hasMarker(int index, QStringView text);  // index 0 .. 18
// The expressions the checks stand for, in the same order.
extern const std::array<const char*, kMarkerCount> kMarkerPatterns;

// ECMAScript's white space and line terminators.
bool isJsSpace(char16_t c);

// At least 50 UTF-16 units and either two markers or, over four lines or
// more, enough indented and code-like lines.
bool isCode(QStringView text);
bool isCode(const std::string& utf8);

// The highlighter language id guessed from markers, or nothing.
std::optional<std::string> detectLanguage(const std::string& text);

}  // namespace corvane::code_detection
