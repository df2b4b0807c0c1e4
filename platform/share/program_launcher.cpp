/*
 * Starts the program detached through QProcess, reporting whether it started.
 */
#include "platform/share/program_launcher.h"

#include <QProcess>

namespace platform {

bool ProcessLauncher::startDetached(const QString& program, const QStringList& arguments) {
  return QProcess::startDetached(program, arguments);
}

}  // namespace platform
