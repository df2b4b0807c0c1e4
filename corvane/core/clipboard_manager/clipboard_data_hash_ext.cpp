/*
 * Computes a record's content hash with ContentHasher over its type name and content, and chooses
 * between a hash the record already carries and a freshly computed one.
 */
#include "corvane/core/clipboard_manager/clipboard_data_hash_ext.h"

#include "corvane/core/utils/content_hasher.h"

namespace corvane {

std::string computedContentHash(const ClipboardData& data) {
  // Views: a capture of many megabytes is hashed without a copy.
  std::vector<ContentPart> parts{clipboardContentTypeName(data.type),
                                 ContentPart::viewOf(data.content),
                                 ContentPart::viewOf(data.htmlContent)};
  // An absent image or path adds no part, so the hash covers three to five parts.
  if (data.imageBytes) parts.push_back(ContentPart::viewOf(*data.imageBytes));
  if (data.filePath) parts.push_back(ContentPart::viewOf(*data.filePath));
  return ContentHasher::hashOfParts(parts);
}

std::string contentHashOf(const ClipboardData& data) {
  // A stored hash is returned as it is, without being checked against the content.
  return data.contentHash ? *data.contentHash : computedContentHash(data);
}

}  // namespace corvane
