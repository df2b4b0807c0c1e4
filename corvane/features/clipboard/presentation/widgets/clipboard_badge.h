#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

namespace corvane {

// A small pill label: the type badge, the retention badges and "Ignored". The label is shown
// in sentence case, in the colour (the theme's primary when none is given).
class ClipboardBadge : public QWidget {
  Q_OBJECT
 public:
  ClipboardBadge(std::optional<QColor> color, const QString& label, QWidget* parent = nullptr);

  QString text() const { return text_; }
  QColor color() const;
  void setLabel(std::optional<QColor> color, const QString& label);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  // The pill drawn into rect (used by the list's painter too).
  static void paintPill(QPainter& p, const QRectF& rect, const QColor& color, const QString& text,
                        const QFont& font);
  static QFont labelFont();

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::optional<QColor> color_;
  QString text_;
};

}  // namespace corvane
