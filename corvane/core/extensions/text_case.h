#pragma once

#include <QString>
#include <string>

namespace corvane {

// Labels are cut into words at " ", ".", "/", "_", "\" and "-" (dropped) and
// before an upper-case A-Z unless the whole text is upper case.
// "Retention Days" → "Retention days"; "Search..." → "Search".
QString sentenceCase(const QString& text);
// "all types" → "All Types".
QString titleCase(const QString& text);
// Unicode white space (and the byte-order mark) cut off both ends.
std::string trimWhiteSpace(const std::string& text);

}  // namespace corvane
