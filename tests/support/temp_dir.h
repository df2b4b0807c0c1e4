#pragma once

#include <QTemporaryDir>
#include <string>

namespace test_support {

// A fresh folder removed when the test ends.
class TempDir {
 public:
  TempDir() { dir_.setAutoRemove(true); }
  std::string path() const { return dir_.path().toStdString(); }
  std::string file(const std::string& name) const { return path() + "/" + name; }

 private:
  QTemporaryDir dir_;
};

}  // namespace test_support
