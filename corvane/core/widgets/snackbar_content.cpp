#include "corvane/core/widgets/snackbar_content.h"

#include <QLabel>
#include <QVBoxLayout>

#include "corvane/core/theme/theme_roles.h"

namespace corvane {

SnackbarContent::SnackbarContent(std::optional<QString> title, QString message, QWidget* parent)
    : QWidget(parent) {
  // Only the height it needs; the full width so the message wraps at the bar's edge.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (title) {
    auto* heading = new QLabel(*title, this);
    heading->setObjectName(QStringLiteral("title"));
    heading->setWordWrap(true);
    setTextRole(heading, TextRole::titleMedium);
    column->addWidget(heading);
    column->addSpacing(8);
  }
  auto* body = new QLabel(message, this);
  body->setObjectName(QStringLiteral("message"));
  body->setWordWrap(true);
  setTextRole(body, TextRole::bodySmall);
  column->addWidget(body);
}

}  // namespace corvane
