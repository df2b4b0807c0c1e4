#include "foundation/text/escaped_controls.h"

#include <cstdio>

#include "foundation/text/utf8.h"

namespace foundation {

std::string escapedControls(std::string_view text, bool keepLineBreaks) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const utf8::CodePoint c = utf8::decodeAt(text, pos);
    const bool lineBreak = c.value == U'\n' || c.value == U'\t';
    const bool control = c.value < 0x20 || (c.value >= 0x7f && c.value <= 0x9f);
    char escape[8];
    if (!c.valid) {
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(text[pos]));
      out += escape;
    } else if (control && !(keepLineBreaks && lineBreak)) {
      std::snprintf(escape, sizeof escape, c.value < 0x80 ? "\\x%02x" : "\\u%04x",
                    static_cast<unsigned>(c.value));
      out += escape;
    } else {
      out.append(text.substr(pos, c.length));
    }
    pos += c.length;
  }
  return out;
}

}  // namespace foundation
