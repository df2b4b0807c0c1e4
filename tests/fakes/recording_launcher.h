#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <utility>
#include <vector>

#include "platform/share/program_launcher.h"

namespace test_fakes {

// Keeps each program it is asked to start, and says it started.
class RecordingLauncher : public platform::ProgramLauncher {
 public:
  std::vector<std::pair<QString, QStringList>> started;
  bool startDetached(const QString& program, const QStringList& arguments) override {
    started.emplace_back(program, arguments);
    return true;
  }
  // The program followed by its arguments.
  QStringList commandLine(std::size_t index) const {
    return QStringList{started.at(index).first} + started.at(index).second;
  }
};

}  // namespace test_fakes
