/*
 * Installs a Qt message handler that turns each Qt message into a record of area "qt" and hands it
 * to logRecord, where the log's rules and sinks apply.
 */
#include "foundation/log/qt_messages.h"

#include <QString>
#include <cstring>

#include "foundation/log/log.h"

namespace foundation {

namespace {

LogLevel levelOf(QtMsgType type) {
  switch (type) {
    case QtDebugMsg:
      return LogLevel::fine;
    case QtInfoMsg:
      return LogLevel::info;
    case QtWarningMsg:
      return LogLevel::warning;
    case QtCriticalMsg:
    case QtFatalMsg:
      return LogLevel::severe;
  }
  // Fallback for a message type not listed above.
  return LogLevel::warning;
}

// After this returns for a fatal message, Qt ends the process itself.
void writeQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  LogRecord record;
  record.level = levelOf(type);
  record.area = "qt";
  const char* category = context.category;
  // A category such as "qt.network" becomes the logger name; a missing or "default" one becomes
  // "qt".
  record.name = category != nullptr && std::strcmp(category, "default") != 0 ? category : "qt";
  record.message = message.toStdString();
  logRecord(std::move(record));
}

}  // namespace

QtMessageHandler routeQtMessages() { return qInstallMessageHandler(writeQtMessage); }

}  // namespace foundation
