// A small application with a known WM_CLASS ("tarvolt-e2e-target",
// "TarvoltE2eTarget") and one text field. It prints "READY" once its window
// is shown (after "WINDOW:<id>") and "TEXT:<text>" whenever the field changes. Its window icon has
// a small green and a large red image.
#include <QApplication>
#include <QIcon>
#include <QLineEdit>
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
  QPixmap small(16, 16), large(48, 48);
  small.fill(QColor(30, 200, 30));
  large.fill(QColor(200, 30, 30));
  icon.addPixmap(small);
  icon.addPixmap(large);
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
