// A small application with a known WM_CLASS ("tarvolt-e2e-target",
// "TarvoltE2eTarget") and one text field. It prints "READY" once its window
// is shown (after "WINDOW:<id>") and "TEXT:<text>" whenever the field changes. Its window icon has
// a small green image and a large one in quarters: red, blue, half-transparent green and clear.
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("TarvoltE2eTarget");
  QWidget window;
  window.setWindowTitle("E2E Target");
  QIcon icon;
  QPixmap small(16, 16);
  small.fill(QColor(30, 200, 30));
  QImage large(48, 48, QImage::Format_ARGB32);
  large.fill(Qt::transparent);
  {
    QPainter p(&large);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(0, 0, 24, 24, QColor(200, 30, 30));
    p.fillRect(24, 0, 24, 24, QColor(30, 60, 200));
    p.fillRect(0, 24, 24, 24, QColor(30, 200, 30, 128));
  }
  icon.addPixmap(small);
  icon.addPixmap(QPixmap::fromImage(large));
  window.setWindowIcon(icon);
  auto* layout = new QVBoxLayout(&window);
  auto* field = new QLineEdit(&window);
  layout->addWidget(field);
  QObject::connect(field, &QLineEdit::textChanged, [](const QString& text) {
    std::printf("TEXT:%s\n", text.toUtf8().constData());
    std::fflush(stdout);
  });
  window.resize(400, 120);
  window.move(100, 500);
  window.show();
  field->setFocus();
  std::printf("WINDOW:%lu\nREADY\n", static_cast<unsigned long>(window.winId()));
  std::fflush(stdout);
  return QApplication::exec();
}
