#pragma once

#include <QFrame>
#include <QPointer>

namespace corvane {

// A card laid over a window's content (a snack bar, a toast): a child of the
// window that keeps its place when the window is resized.
class WindowOverlayCard : public QFrame {
  Q_OBJECT
 public:
  enum class Anchor { bottomCenter, topRight };

  WindowOverlayCard(QWidget* window, Anchor anchor, int marginH, int marginV, int maxWidth);
  // Moves the card to its place (an offset from the anchor, for stacking).
  void place(int offset = 0);
  int offset() const { return offset_; }

 Q_SIGNALS:
  void windowResized();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> window_;
  Anchor anchor_;
  int marginH_, marginV_, maxWidth_;
  int offset_ = 0;
};

}  // namespace corvane
