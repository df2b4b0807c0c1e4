#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QWidget;

namespace test_support {

// The folder of screenshots in the build tree ("<build>/screenshots").
QString screenshotFolder();
// Lays the widget out at the size and renders it, at one device pixel per
// pixel, with the installed fonts; the same widget gives the same pixels.
QImage renderWidget(QWidget* widget, QSize size);
// Renders and writes "<build>/screenshots/<name>.png"; returns the path.
QString saveScreenshot(QWidget* widget, QSize size, const QString& name);

}  // namespace test_support
