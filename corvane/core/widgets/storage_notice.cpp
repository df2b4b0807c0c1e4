/*
 * Turns the storage health state into a notice with one line per database trouble and per damaged
 * file kept aside. The constructor builds an icon, selectable text and a dismiss button,
 * subscribes to the cubit's stream and presents the current state at once. Each later state
 * replaces the whole text. The dismiss button only asks the cubit to drop kept-aside entries; the
 * notice changes when the cubit emits again. With no cubit it presents an empty state and stays
 * hidden.
 */
#include "corvane/core/widgets/storage_notice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

#include "corvane/core/theme/theme_controller.h"
#include "corvane/core/theme/theme_roles.h"
#include "corvane/core/widgets/material_icons.h"
#include "corvane/l10n/localizations_of.h"

namespace corvane {

QString storageTroubleText(const AppLocalizations& texts, const DatabaseTrouble& trouble) {
  const QString file = QString::fromStdString(trouble.file);
  const QString reason = QString::fromStdString(trouble.reason);
  // The opening flag picks the "cannot open" or "cannot write" wording.
  return trouble.opening ? texts.copiesNotSavedCannotOpen(file, reason)
                         : texts.copiesNotSavedCannotWrite(file, reason);
}

QString keptAsideText(const AppLocalizations& texts, const KeptAsideDatabase& kept) {
  return texts.damagedFileKeptAside(QString::fromStdString(kept.file),
                                    QString::fromStdString(kept.keptAs));
}

StorageNotice::StorageNotice(std::shared_ptr<StorageHealthCubit> health, QWidget* parent)
    : QFrame(parent), health_(std::move(health)) {
  setObjectName("storageNotice");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 8, 8, 8);
  row->setSpacing(10);
  icon_ = new QLabel(this);
  icon_->setFont(material_icons::font(20));
  icon_->setText(material_icons::glyph(material_icons::kError));
  row->addWidget(icon_, 0, Qt::AlignTop);
  text_ = new QLabel(this);
  setTextRole(text_, TextRole::bodyMedium);
  text_->setWordWrap(true);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  row->addWidget(text_, 1);
  dismiss_ = new QPushButton(localizationsOf(this).dismiss(), this);
  setThemeRole(dismiss_, "textButton");
  dismiss_->setCursor(Qt::PointingHandCursor);
  row->addWidget(dismiss_, 0, Qt::AlignTop);
  connect(dismiss_, &QPushButton::clicked, this, [this] {
    // Checked because a null cubit is allowed.
    if (health_) health_->dismissKeptAside();
  });
  followTheme(this, [this] {
    // Tertiary background, with the border and the icon in the error colour.
    const auto& c = currentTheme().colors;
    setStyleSheet(QStringLiteral("#storageNotice { background: %1; border: 1px solid %2; "
                                 "border-radius: 8px; }")
                      .arg(c.tertiary.name(QColor::HexArgb), c.error.name(QColor::HexArgb)));
    icon_->setStyleSheet("color: " + c.error.name(QColor::HexArgb) + ";");
  });
  if (health_) {
    sub_ = health_->stream().listen([this](const StorageHealthState& state) { present(state); });
    // Called directly as well, so the text is filled before any emission.
    present(health_->state());
  } else {
    present(StorageHealthState{});
  }
}

// Cancelled because the listener captures this and must not run after destruction.
StorageNotice::~StorageNotice() { sub_.cancel(); }

void StorageNotice::present(const StorageHealthState& state) {
  const AppLocalizations& texts = localizationsOf(this);
  QStringList lines;
  for (const auto& trouble : state.troubles) lines << storageTroubleText(texts, trouble);
  for (const auto& kept : state.keptAside) lines << keptAsideText(texts, kept);
  text_->setText(lines.join('\n'));
  // Shown only while a kept-aside entry exists, since dismissing clears only those. With one
  // trouble and nothing kept aside, the notice shows one line and no button.
  dismiss_->setVisible(!state.keptAside.empty());
  setVisible(!lines.isEmpty());
}

// Empty while the frame is hidden, even if the label still holds text.
QString StorageNotice::text() const { return isHidden() ? QString() : text_->text(); }

}  // namespace corvane
