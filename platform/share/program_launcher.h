#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Starts desktop programs from an argument list, never through a shell.
class ProgramLauncher {
 public:
  virtual ~ProgramLauncher() = default;
  // Whether the program could be started.
  virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
};

class ProcessLauncher : public ProgramLauncher {
 public:
  bool startDetached(const QString& program, const QStringList& arguments) override;
};

}  // namespace platform
