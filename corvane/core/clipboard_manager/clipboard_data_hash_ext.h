#pragma once

#include <string>

#include "corvane/core/clipboard_manager/clipboard_data.h"

namespace corvane {

// The content hash of a record: over the type's name, the content and the
// HTML (null markers when absent), then the image bytes and the file path
// only when present. Metadata and time never take part.
std::string computedContentHash(const ClipboardData& data);

// The record's own hash, or the computed one when it carries none.
std::string contentHashOf(const ClipboardData& data);

}  // namespace corvane
