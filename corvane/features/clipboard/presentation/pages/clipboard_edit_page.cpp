/*
 * Builds the screen for editing one item's text: a top bar with back and Save changes buttons, a
 * field seeded with the item's content, and a character count under it. refresh() keeps the count,
 * Save's enabled state and its spinner in step; it runs on each keystroke and on each state of the
 * shared detail cubit. ClipboardEditState decides whether the field holds a change worth saving,
 * and saving() reads the cubit's edit status. Save hands the text to the cubit, and a listener on
 * the edit status either closes the screen or shows a snack bar. After the first frame the page
 * makes its item the cubit's selection.
 */
#include "corvane/features/clipboard/presentation/pages/clipboard_edit_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "corvane/core/extensions/text_case.h"
#include "corvane/core/theme/theme_controller.h"
#include "corvane/core/theme/theme_roles.h"
#include "corvane/core/widgets/glyph_icon.h"
#include "corvane/core/widgets/material_icons.h"
#include "corvane/core/widgets/safe_bloc_listener.h"
#include "corvane/core/widgets/snack_bars.h"
#include "corvane/core/widgets/snackbar_content.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_detail_cubit.h"
#include "corvane/features/clipboard/presentation/helpers/clipboard_ui_helper.h"
#include "corvane/features/clipboard/presentation/widgets/clipboard_badge.h"
#include "corvane/features/clipboard/presentation/widgets/link_preview_widget.h"
#include "engine/frame/frame.h"
#include "foundation/async/detach.h"

namespace corvane {

namespace {
// The #AARRGGBB form keeps a theme color's alpha when it is pasted into a style sheet.
QString hex(const QColor& c) { return c.name(QColor::HexArgb); }
}  // namespace

ClipboardEditState::ClipboardEditState(QString initialContent)
    : initial_(std::move(initialContent)),
      trimmedInitial_(trimWhiteSpace(initial_.toStdString())) {}

// Example: with the opening text "abc", the text "  abc\n" trims to "abc" and gives false. The
// text "   " trims to empty and also gives false, so clearing the field never enables Save.
bool ClipboardEditState::hasChanges(const QString& text) const {
  const std::string trimmed = trimWhiteSpace(text.toStdString());
  return !trimmed.empty() && trimmed != trimmedInitial_;
}

// Example: "hello" gives "Characters: 5".
QString ClipboardEditState::characterCount(const QString& text) {
  return sentenceCase("Characters") + ": " + QString::number(text.size());
}

ClipboardEditPage::ClipboardEditPage(ClipboardItem clipboardItem, HistoryScreenDeps deps,
                                     QWidget* parent)
    : QWidget(parent),
      item_(std::move(clipboardItem)),
      deps_(std::move(deps)),
      state_(QString::fromStdString(item_.content)) {
  // Without this attribute a plain QWidget does not paint the background its theme role's style
  // sheet sets.
  setAttribute(Qt::WA_StyledBackground);
  setThemeRole(this, "page");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QWidget(this);
  setThemeRole(bar, "topBar");
  bar->setAttribute(Qt::WA_StyledBackground);
  bar->setFixedHeight(56);
  auto* top = new QHBoxLayout(bar);
  top->setContentsMargins(8, 0, 16, 0);
  top->setSpacing(8);
  back_ = new QPushButton(bar);
  back_->setObjectName("editBack");
  back_->setIcon(glyphIcon(material_icons::kArrowBack, &ColorScheme::onSurface));
  back_->setIconSize(QSize(24, 24));
  back_->setFlat(true);
  back_->setCursor(Qt::PointingHandCursor);
  back_->setStyleSheet("QPushButton { border: none; background: transparent; padding: 4px; }");
  top->addWidget(back_);
  auto* title = new QLabel(sentenceCase("Edit"), bar);
  setTextRole(title, TextRole::titleLarge);
  top->addWidget(title, 1);
  save_ = new QPushButton(bar);
  save_->setObjectName("editSave");
  auto* saveRow = new QHBoxLayout(save_);
  saveRow->setContentsMargins(14, 0, 14, 0);
  saveRow->setSpacing(8);
  saveGlyph_ = new QLabel(material_icons::glyph(material_icons::kSave), save_);
  saveGlyph_->setFont(material_icons::font(16));
  // Hidden until a save is running; refresh() swaps it with the save glyph.
  spinner_ = new ProgressSpinner(14, currentTheme().colors.onPrimary, save_, deps_.clock);
  spinner_->hide();
  auto* saveText = new QLabel(sentenceCase("Save changes"), save_);
  saveText->setFont(AppTextStyle::labelLarge().font());
  saveRow->addWidget(saveGlyph_);
  saveRow->addWidget(spinner_);
  saveRow->addWidget(saveText);
  // Four pixels wider than the row's hint so the glyph and label fit. The height of 36 matches the
  // 18px border radius below, which gives fully rounded ends.
  save_->setMinimumSize(saveRow->sizeHint().width() + 4, 36);
  save_->setCursor(Qt::PointingHandCursor);
  top->addWidget(save_);
  column->addWidget(bar);

  auto* body = new QVBoxLayout();
  body->setContentsMargins(24, 24, 24, 24);
  body->setSpacing(0);
  auto* head = new QHBoxLayout();
  auto* clip = new QLabel(sentenceCase("Clip content"), this);
  QFont f = textStyleOf(currentTheme().text, TextRole::titleMedium).font();
  f.setWeight(QFont::DemiBold);
  clip->setFont(f);
  head->addWidget(clip, 1);
  // Types without a badge label (unknown) get no badge.
  if (const auto badge = ClipboardUiHelper::typeBadgeLabel(item_))
    head->addWidget(new ClipboardBadge(std::nullopt, *badge, this));
  body->addLayout(head);
  body->addSpacing(16);
  editor_ = new QPlainTextEdit(this);
  editor_->setObjectName("editField");
  editor_->setPlainText(state_.initialContent());
  editor_->setPlaceholderText(sentenceCase("Clip content"));
  editor_->setFont(AppTextStyle::bodyMedium().font());
  // Room for twelve lines, plus 32 px for the 16px top and bottom padding the editor's style sheet
  // sets.
  editor_->setMinimumHeight(QFontMetrics(editor_->font()).lineSpacing() * 12 + 32);
  body->addWidget(editor_, 1);
  body->addSpacing(12);
  count_ = new QLabel(this);
  setTextRole(count_, TextRole::bodySmall);
  body->addWidget(count_, 0, Qt::AlignRight);
  column->addLayout(body, 1);
  followTheme(this, [this, clip] {
    const auto& c = currentTheme().colors;
    // When disabled, the button switches to the tertiary pair of colors, so the state is visible
    // without a separate widget.
    save_->setStyleSheet(
        QString("QPushButton { background: %1; border: none; border-radius: 18px; }"
                "QPushButton:disabled { background: %2; }"
                "QPushButton QLabel { color: %3; background: transparent; }"
                "QPushButton:disabled QLabel { color: %4; }")
            .arg(hex(c.primary), hex(c.tertiary), hex(c.onPrimary), hex(c.onTertiary)));
    clip->setStyleSheet("color: " + hex(c.onSurface) + ";");
    editor_->setStyleSheet(
        QString("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3;"
                " border-radius: 12px; padding: 16px; }"
                "QPlainTextEdit:focus { border-color: %4; }")
            .arg(hex(c.surface), hex(c.onSurface), hex(c.outline), hex(c.primary)));
    count_->setStyleSheet("color: " + hex(c.onTertiary) + ";");
  });

  // Every edit recomputes the count and whether Save may be pressed.
  connect(editor_, &QPlainTextEdit::textChanged, this, [this] { refresh(); });
  connect(save_, &QPushButton::clicked, this, [this] {
    // Saves the text against the item the page opened with. The outcome does not come back here:
    // it arrives as the edit status the listener below reacts to.
    foundation::detach(deps_.detail->editClipboardItem(item_, editor_->toPlainText().toStdString()),
                       "Saving an edited item", "ClipboardEditPage");
  });
  connect(back_, &QPushButton::clicked, this, [this] {
    // The selection is cleared before navigating, then goBack runs only when one was given.
    deps_.detail->clearSelection();
    if (deps_.goBack) deps_.goBack();
  });

  // Copies for the listener's reaction, which captures them by value and so touches no member of
  // the page.
  auto detail = deps_.detail;
  auto goBack = deps_.goBack;
  // Any detail state refreshes the page, so Save greys out and the spinner shows while the edit
  // status is loading. The destructor cancels this subscription.
  sub_ = detail->stream().listen([this](const ClipboardDetailState&) { refresh(); });
  new SafeBlocListener<ClipboardDetailCubit>(
      detail,
      [](const ClipboardDetailState& a, const ClipboardDetailState& b) {
        // The listener fires only when the kind of edit status changes. A missing status compares
        // as nullopt, so a repeated error state does not show a second snack bar.
        const auto status = [](const ClipboardDetailState& s) {
          return s.editStatus ? std::optional<Status>(s.editStatus->status()) : std::nullopt;
        };
        return status(a) != status(b);
      },
      [detail, goBack](QWidget* context, const ClipboardDetailState& s) {
        // Without an edit status there is no save outcome to react to.
        if (!s.editStatus) return;
        if (s.editStatus->isSuccess()) {
          detail->clearSelection();
          if (goBack) goBack();
        } else if (s.editStatus->isError()) {
          // Hides any current snack bar first so that repeated failures replace each other instead
          // of queueing.
          SnackBars::hideCurrent(context);
          // A refusal with a reason (the content another item holds) says it; any other
          // failure has only the general text.
          const auto& reason = s.editStatus->error();
          SnackBar bar;
          bar.content = new SnackbarContent(
              std::nullopt, reason ? QString::fromStdString(reason->message())
                                   : sentenceCase("An error occurred. Please try again later."));
          SnackBars::show(context, std::move(bar));
        }
      },
      nullptr, this);

  // If the page is destroyed before the frame runs, the QPointer is null and the call is skipped.
  // scheduleFrame makes sure a frame comes, so the callback runs.
  QPointer<ClipboardEditPage> self(this);
  engine::Frame::instance().addPostFrameCallback([self] {
    if (self) self->deps_.detail->setClipboardItem(self->item_);
  });
  engine::Frame::instance().scheduleFrame();
  // First pass: the field equals the opening text, so Save starts disabled and the count shows the
  // content's length.
  refresh();
}

// Stops the listen callback, which captures this, from running after the page is gone.
ClipboardEditPage::~ClipboardEditPage() { sub_.cancel(); }

void ClipboardEditPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The base handler runs first; then the focus is set.
  editor_->setFocus(Qt::OtherFocusReason);
}

bool ClipboardEditPage::saving() const {
  const auto& s = deps_.detail->state();
  // True only while an edit is loading. Having no edit status counts as not saving.
  return s.editStatus && s.editStatus->isLoading();
}

QString ClipboardEditPage::countText() const { return count_->text(); }

void ClipboardEditPage::refresh() {
  const QString text = editor_->toPlainText();
  count_->setText(ClipboardEditState::characterCount(text));
  const bool busy = saving();
  // Example: the text differs from the opening text but the cubit is loading a save, so the button
  // stays disabled and the spinner replaces the glyph.
  save_->setEnabled(state_.hasChanges(text) && !busy);
  spinner_->setVisible(busy);
  saveGlyph_->setVisible(!busy);
}

}  // namespace corvane
