#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace test_support {

// Makes one file of a folder impossible for this process to open, as a file of another user
// that only its owner may read. For a normal user its mode becomes 000. Root, whom modes do not
// stop, acts as the user "nobody" while the scope lives (the effective ids of every thread):
// the folder and everything else in it become nobody's (the folders above it passable), the
// file stays root's and 0600. Everything is given back at the end of the scope or by restore().
class NoAccess {
 public:
  NoAccess(const std::string& folder, const std::string& file);
  ~NoAccess() { restore(); }
  NoAccess(const NoAccess&) = delete;
  NoAccess& operator=(const NoAccess&) = delete;

  void restore();

 private:
  struct Changed {
    std::string path;
    uid_t owner;
    gid_t group;
    mode_t mode;
  };
  std::string folder_;
  std::vector<Changed> changed_;
  bool switched_ = false;
  bool active_ = false;
};

}  // namespace test_support
