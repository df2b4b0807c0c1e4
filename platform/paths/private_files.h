#pragma once

#include <string>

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

// Creates the file exclusively (never through an existing name or link),
// mode 0600, and writes the bytes; the path of the file.
std::string createPrivateFile(const std::string& folder, const std::string& name,
                              const foundation::Bytes& bytes);

}  // namespace platform
