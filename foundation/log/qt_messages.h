#pragma once

#include <QtGlobal>

#include "foundation/export.h"

namespace foundation {

// Sends Qt's own messages (qDebug, qInfo, qWarning, qCritical, qFatal) to the log's sinks
// from then on, as records of the area "qt": qDebug's are fine lines, qCritical's and qFatal's
// severe ones, and the logger name is the message's category ("qt" for the default one). Only
// what Qt's own rules (QT_LOGGING_RULES) let through arrives; the log's rules then apply as to
// any record. Returns the handler it replaced. Any thread, as Qt may report from any.
TARVOLT_ENGINE_EXPORT QtMessageHandler routeQtMessages();

}  // namespace foundation
