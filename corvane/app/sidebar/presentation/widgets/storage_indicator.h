#pragma once

#include <QWidget>
#include <functional>

namespace corvane {

// How full the history is: a circular gauge with the percentage (and, unfolded, the count and
// a linear gauge). A click runs onTap (the settings' history section). UI thread only.
class StorageIndicator : public QWidget {
  Q_OBJECT
 public:
  enum class Look { primary, gradient, red };

  StorageIndicator(int maxCount, int count, QWidget* parent = nullptr);

  void setCounts(int maxCount, int count);
  void setExpanded(bool expanded);
  void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }

  // count / max (a max of 0 or less counts as 1), clamped to 0..1.
  static double ratio(int maxCount, int count);
  static Look lookOf(double ratio);
  // "70%": the ratio in percent without decimals.
  static QString percentText(double ratio);

  double ratio() const { return ratio(max_, count_); }
  QString countText() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int max_;
  int count_;
  bool expanded_ = true;
  std::function<void()> onTap_;
};

}  // namespace corvane
