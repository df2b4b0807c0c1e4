#pragma once

#include <string>
#include <string_view>

namespace corvane {

// File-name helpers on a file's path text.
struct FileHelper {
  // The whole path split at every "."; the last part in lower case, or the
  // empty text when there is no ".". A dot in a folder name counts too.
  static std::string extension(std::string_view path);
  // Whether extension() names an image format the history can show.
  static bool isImage(std::string_view path);
};

}  // namespace corvane
