#pragma once

#include <QColor>
#include <QPixmap>

#include "corvane/core/platform/source_app/source_app.h"

class QWidget;

namespace corvane {

// The small icon view of an application: its icon, or a generic application
// glyph (20 px, in the scheme's on-surface-variant colour) when it has none.
// The first icon shown for a bundle id is used for it for the whole process.
QWidget* getIconWidget(const SourceApp& app, const QColor& onSurfaceVariant,
                       QWidget* parent = nullptr);

// An application's icon (the bytes of an item's metadata) scaled to fit side x side; decoded
// only that large and within the decoding budget; null when it cannot be.
QPixmap appIconPixmap(const foundation::Bytes& icon, int side);

}  // namespace corvane
