/*
 * Answers the Paths folders from QStandardPaths writable locations as std::string; a location Qt
 * cannot determine comes back empty.
 */
#include "platform/paths/standard_paths.h"

#include <QStandardPaths>

namespace platform {

std::string StandardPaths::applicationSupportFolder() const {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
}

std::string StandardPaths::temporaryFolder() const {
  return QStandardPaths::writableLocation(QStandardPaths::TempLocation).toStdString();
}

}  // namespace platform
