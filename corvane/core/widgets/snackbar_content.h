#pragma once

#include <QWidget>
#include <optional>

namespace corvane {

// A snack bar's text: an optional title in the medium title style, a gap of
// 8, then the message in the small body style.
class SnackbarContent : public QWidget {
 public:
  SnackbarContent(std::optional<QString> title, QString message, QWidget* parent = nullptr);
};

}  // namespace corvane
