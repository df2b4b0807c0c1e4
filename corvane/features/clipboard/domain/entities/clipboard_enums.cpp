/*
 * Gives each item type its display label, using the enum's own name for every type except url.
 */
#include "corvane/features/clipboard/domain/entities/clipboard_enums.h"

namespace corvane {

std::string label(ClipboardItemType type) {
  return type == ClipboardItemType::url ? "Link" : enumName(type);
}

}  // namespace corvane
