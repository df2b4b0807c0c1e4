#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/bytes/bytes.h"
#include "foundation/errors/exception.h"

namespace platform {

class PrivateFileError : public foundation::Exception {
 public:
  using foundation::Exception::Exception;
};

// A name that is taken already; nothing was written.
class PrivateFileExists : public PrivateFileError {
 public:
  using PrivateFileError::PrivateFileError;
};

// The folder, made with mode 0700 when missing. Refused (PrivateFileError)
// when it is a symbolic link, not a folder or someone else's, and when others
// may write to it; tighten: made 0700 if it is not, refused only when that fails.
void makePrivateFolder(const std::string& folder, bool tighten);

// "<parent>/tarvolt-<uid>", made with mode 0700 when missing. Refused when it
// is a symbolic link, belongs to someone else or is open to others: the
// shared temporary folder is writable by every user.
std::string privateFolderIn(const std::string& parent);

// The folder and its missing parents, each made with mode 0700; the folder
// itself is made user-only when it exists already. Throws PrivateFileError.
void makePrivateFolders(const std::string& folder);

// Drops the group and other bits of a folder or file (a missing one is fine);
// a link is left alone. Whether it is user-only now.
bool makeUserOnly(const std::string& path);

// Makes the folder and everything below it user-only: no group or other bits
// on folders and files (symbolic links are not followed); for data an older
// version left open to others. Returns what could not be changed.
std::vector<std::string> tightenPrivateTree(const std::string& folder);

// Replaces the file's content as one step: written to a new file (0600) beside
// it, flushed and renamed over it, so a failure anywhere (a full disk above
// all) leaves the old file byte for byte. Throws PrivateFileError, without a
// stack trace when there is no room.
void replaceFile(const std::string& path, std::string_view bytes);

// Moves a damaged file to the first free name of path.damaged, path.damaged.2, ...; an earlier
// copy is never replaced. The name it was given; throws PrivateFileError.
std::string moveAsideDamaged(const std::string& path);

// Creates the file exclusively (never through an existing name or link),
// mode 0600, and writes the bytes; the path of the file.
std::string createPrivateFile(const std::string& folder, const std::string& name,
                              const foundation::Bytes& bytes);

}  // namespace platform
