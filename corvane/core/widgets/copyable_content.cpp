/*
 * Lays out an optional copy button followed by a child widget in one row. A click passes the value
 * to the copy function and then shows a localized confirmation naming the label. That function is
 * injected, or it writes to the application clipboard. The snack bar is timed on the injected
 * clock, so tests can drive both the copy and its dismissal.
 */
#include "corvane/core/widgets/copyable_content.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QToolButton>

#include "corvane/core/theme/theme_roles.h"
#include "corvane/core/widgets/material_icons.h"
#include "corvane/core/widgets/snack_bars.h"
#include "corvane/l10n/localizations_of.h"

namespace corvane {

CopyableContent::CopyableContent(QString label, QString value, bool showCopyButton, QWidget* child,
                                 QWidget* parent, CopyText copyText,
                                 std::shared_ptr<foundation::Clock> clock)
    : QWidget(parent),
      label_(std::move(label)),
      value_(std::move(value)),
      copyText_(std::move(copyText)),
      clock_(std::move(clock)) {
  if (!copyText_) {
    copyText_ = [](const QString& text) { QGuiApplication::clipboard()->setText(text); };
  }
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  // The widget's minimum size follows the layout's, so the button and child are never squeezed
  // below their own minimums.
  row->setSizeConstraint(QLayout::SetMinimumSize);
  if (showCopyButton) {
    button_ = new QToolButton(this);
    button_->setObjectName(QStringLiteral("copyButton"));
    button_->setText(material_icons::glyph(material_icons::kContentCopy));
    button_->setCursor(Qt::PointingHandCursor);
    button_->setAutoRaise(true);
    setThemeRole(button_, "copyButton");
    button_->setFixedWidth(18 + 12);  // the glyph and the room on its right
    connect(button_, &QToolButton::clicked, this, [this] { copy(); });
    row->addWidget(button_);
  }
  if (child) {
    // Keeps the child's vertical policy but makes it Preferred across; with stretch 1 it takes the
    // width the button leaves.
    child->setSizePolicy(QSizePolicy::Preferred, child->sizePolicy().verticalPolicy());
    row->addWidget(child, 1);
  }
}

void CopyableContent::copy() {
  copyText_(value_);
  // The message names label_, not the copied value.
  SnackBars::show(
      this, SnackBar::text(localizationsOf(this).copiedToClipboard(label_), kConfirmation), clock_);
}

}  // namespace corvane
