/*
 * Table-driven checks of FileHelper's extension extraction and image detection on paths.
 */
#include "corvane/core/extensions/file_helper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

// The extension is the lowercased text after the last dot in the whole path. So "my.folder/README"
// gives "folder/readme", a trailing dot gives "", and "NOTES.ÄB" lowercases to "äb".
TEST(FileHelper, Extension) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/home/u/photo.png", "png"},     {"/home/u/Photo.JPEG", "jpeg"},
      {"/home/u/archive.tar.gz", "gz"}, {"/home/u/my.folder/README", "folder/readme"},
      {"/home/u/README", ""},           {"/home/u/name.", ""},
      {"/home/u/.bashrc", "bashrc"},    {"/home/u/NOTES.\u00C4B", "\u00E4b"},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(FileHelper::extension(path), expected) << path;
  }
}

TEST(FileHelper, IsImage) {
  for (const char* path : {"a.png", "a.JPG", "a.jpeg", "a.gif", "a.webp", "a.bmp", "a.tiff",
                           "a.HEIC", "a.svg", "a.avif"}) {
    EXPECT_TRUE(FileHelper::isImage(path)) << path;
  }
  // Only listed extensions count: "tif" and "pngx" are rejected, and so is a path with no dot even
  // if it ends in png.
  for (const char* path : {"a.txt", "a.tif", "a.pngx", "png", "/home/u/png", "a.png/b"}) {
    EXPECT_FALSE(FileHelper::isImage(path)) << path;
  }
}

}  // namespace
}  // namespace corvane
