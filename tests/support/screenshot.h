#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace test_support {

// The folder of screenshots in the build tree ("<build>/screenshots").
QString screenshotFolder();
// Lays the widget out at the size and renders it, at one device pixel per
// pixel, with the installed fonts; the same widget gives the same pixels.
QImage renderWidget(QWidget* widget, QSize size);
// Writes "<build>/screenshots/<name>.png" through a file of this writer's own,
// renamed into place: two runs at once never write one file, and a reader
// never sees half a picture. Returns the path, empty when it could not be written.
QString writeScreenshot(const QImage& image, const QString& name);
QString writeScreenshot(const QByteArray& png, const QString& name);
// Renders and writes "<build>/screenshots/<name>.png" as above; returns the path.
QString saveScreenshot(QWidget* widget, QSize size, const QString& name);

// The contrast ratio of two colours as the accessibility guidelines reckon it (1 to 21; body
// text wants 4.5 at least, 7 for "enhanced").
double contrastRatio(const QColor& a, const QColor& b);
// The strongest contrast any pixel of `area` has against `background`: for a text drawn there,
// its glyphs' colour against the box behind them.
double strongestContrast(const QImage& image, const QRect& area, const QColor& background);

}  // namespace test_support
