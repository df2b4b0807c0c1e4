/*
 * Reads a file's extension from its path text and checks it against a fixed set of image formats.
 * isImage depends on extension() lower-casing its result, so "PHOTO.PNG" matches "png".
 */
#include "corvane/core/extensions/file_helper.h"

#include <QString>
#include <algorithm>
#include <array>

namespace corvane {

std::string FileHelper::extension(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return {};
  const std::string_view last = path.substr(dot + 1);
  // Lower-cased through QString, which also folds letters outside ASCII.
  return QString::fromUtf8(last.data(), static_cast<int>(last.size())).toLower().toStdString();
}

bool FileHelper::isImage(std::string_view path) {
  static constexpr std::array<std::string_view, 10> kImageExtensions = {
      "png", "jpg", "jpeg", "gif", "webp", "bmp", "tiff", "heic", "svg", "avif"};
  const std::string ext = extension(path);
  return std::find(kImageExtensions.begin(), kImageExtensions.end(), ext) != kImageExtensions.end();
}

}  // namespace corvane
