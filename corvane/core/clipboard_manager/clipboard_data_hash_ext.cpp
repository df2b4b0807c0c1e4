#include "corvane/core/clipboard_manager/clipboard_data_hash_ext.h"

#include "corvane/core/utils/content_hasher.h"

namespace corvane {

std::string computedContentHash(const ClipboardData& data) {
  std::vector<ContentPart> parts{clipboardContentTypeName(data.type), ContentPart(data.content),
                                 ContentPart(data.htmlContent)};
  if (data.imageBytes) parts.emplace_back(*data.imageBytes);
  if (data.filePath) parts.emplace_back(*data.filePath);
  return ContentHasher::hashOfParts(parts);
}

std::string contentHashOf(const ClipboardData& data) {
  return data.contentHash ? *data.contentHash : computedContentHash(data);
}

}  // namespace corvane
