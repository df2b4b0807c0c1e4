#pragma once

#include <ostream>
#include <string>

#include <qcoro/qcorotask.h>
#include <QByteArray>

#include "engine/codec/encodable_value.h"
#include "foundation/async/event_loop.h"

namespace engine {
// Readable values in gtest failure messages.
inline void PrintTo(const EncodableValue& v, std::ostream* os) {
  *os << typeName(v.type()) << " " << v.toString();
}
}  // namespace engine

// Hex with optional spaces: "0c 02 07".
inline QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }
inline std::string toHex(const QByteArray& bytes) { return bytes.toHex(' ').toStdString(); }

// Runs the event loop until the task ends; rethrows its error.
template <typename T>
T await(QCoro::Task<T>&& task) {
  return foundation::runUntilDone(std::move(task));
}
