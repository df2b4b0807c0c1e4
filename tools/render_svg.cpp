// Renders an SVG drawing to a square PNG at build time:
//   tarvolt-render-svg <in.svg> <out.png> <size>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 4) {
    std::fprintf(stderr, "usage: tarvolt-render-svg <in.svg> <out.png> <size>\n");
    return 2;
  }
  QSvgRenderer renderer(args[1]);
  if (!renderer.isValid()) {
    std::fprintf(stderr, "tarvolt-render-svg: cannot read %s\n", qPrintable(args[1]));
    return 1;
  }
  bool ok = false;
  const int size = args[3].toInt(&ok);
  if (!ok || size <= 0 || size > 4096) {
    std::fprintf(stderr, "tarvolt-render-svg: bad size %s\n", qPrintable(args[3]));
    return 2;
  }
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
  }
  QDir().mkpath(QFileInfo(args[2]).absolutePath());
  // No text chunks (no time stamp), so a rebuild gives the same bytes.
  if (!image.save(args[2], "PNG")) {
    std::fprintf(stderr, "tarvolt-render-svg: cannot write %s\n", qPrintable(args[2]));
    return 1;
  }
  return 0;
}
