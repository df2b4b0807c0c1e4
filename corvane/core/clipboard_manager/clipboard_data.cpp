/*
 * Implements the content type name helpers over foundation's enum names, plus the ClipboardData
 * members: field-by-field equality, copying with a replaced hash or metadata, and reading the
 * source application out of the metadata.
 */
#include "corvane/core/clipboard_manager/clipboard_data.h"

#include <tuple>

#include "corvane/core/platform/source_app/source_app_model.h"

namespace corvane {

std::string clipboardContentTypeName(ClipboardContentType type) { return enumName(type); }

std::optional<ClipboardContentType> clipboardContentTypeFromName(const std::string& name) {
  return enumFromName<ClipboardContentType>(name);
}

std::string toString(ClipboardContentType type) { return enumText(type); }

bool ClipboardData::operator==(const ClipboardData& o) const {
  // Two records are equal here only if both lack metadata, or both have it and jsonEquals agrees;
  // if only one has metadata, they are unequal.
  const bool sameMetadata = metadata.has_value() == o.metadata.has_value() &&
                            (!metadata || foundation::jsonEquals(*metadata, *o.metadata));
  return std::tie(contentHash, filePath, htmlContent, imageBytes) ==
             std::tie(o.contentHash, o.filePath, o.htmlContent, o.imageBytes) &&
         sameMetadata &&
         std::tie(content, timestamp, type) == std::tie(o.content, o.timestamp, o.type);
}

ClipboardData ClipboardData::copyWith(std::optional<std::string> newContentHash,
                                      std::optional<foundation::Json> newMetadata) const {
  ClipboardData out = *this;
  // copyWith cannot clear a field, because nullopt means "keep the current value".
  if (newContentHash) out.contentHash = std::move(newContentHash);
  if (newMetadata) out.metadata = std::move(newMetadata);
  return out;
}

std::optional<SourceApp> ClipboardData::sourceApp() const {
  // Missing metadata, or metadata that is not an object (an array, say), gives nullopt without
  // throwing; only a present "source_app" entry reaches the parser.
  if (!metadata || !metadata->is_object()) return std::nullopt;
  auto it = metadata->find("source_app");
  if (it == metadata->end()) return std::nullopt;
  return SourceAppModel::fromJson(*it).toEntity();
}

}  // namespace corvane
