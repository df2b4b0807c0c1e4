#pragma once

#include <string>
#include <string_view>

#include "foundation/export.h"

namespace foundation {

// Outside text made safe to show on a terminal or in a log: every control character (C0, DEL
// and C1, U+0080..U+009F) and every byte that is no UTF-8 becomes a visible escape ("\x1b",
// "\u009b"), so that a crafted link or name cannot retitle, recolour or rewrite the screen.
// Everything else stays as it is. keepLineBreaks keeps "\n" and "\t", for texts that span lines
// on purpose.
TARVOLT_ENGINE_EXPORT std::string escapedControls(std::string_view text,
                                                  bool keepLineBreaks = false);

}  // namespace foundation
