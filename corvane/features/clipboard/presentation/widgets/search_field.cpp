/*
 * Builds the history's search box and its type-filter button, both driving one SearchCubit. Typing
 * goes through the debouncer to search, the cross calls clear, and the cubit's stream is watched
 * only for entering or leaving search mode, when the editor may be emptied without starting a
 * search. The filter button builds a fresh checkable menu each time it opens and fades it in with
 * a clock animation.
 */
#include "corvane/features/clipboard/presentation/widgets/search_field.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>

#include "corvane/core/extensions/text_case.h"
#include "corvane/core/theme/theme_controller.h"
#include "corvane/core/widgets/material_icons.h"
#include "corvane/features/clipboard/presentation/cubit/search_cubit.h"
#include "corvane/features/clipboard/presentation/helpers/clipboard_ui_helper.h"

namespace corvane {

namespace {
// 40 px tall; the border radius is half of it, giving round ends, and the filter button is a
// square of this side.
constexpr int kHeight = 40;

// An auto-raised borderless tool button drawing one glyph of the icon font.
QToolButton* glyphButton(char16_t glyph, int size, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setFont(material_icons::font(size));
  b->setText(material_icons::glyph(glyph));
  b->setAutoRaise(true);
  b->setCursor(Qt::PointingHandCursor);
  b->setStyleSheet("QToolButton { border: none; background: transparent; padding: 0; }");
  return b;
}
}  // namespace

SearchField::SearchField(std::shared_ptr<SearchCubit> search,
                         std::shared_ptr<foundation::Clock> clock, QWidget* parent)
    : QWidget(parent), search_(std::move(search)), debouncer_(kDelayMs, std::move(clock)) {
  setObjectName("searchField");
  setAttribute(Qt::WA_StyledBackground);
  setFixedHeight(kHeight);
  // The style sheet is built inside the callback handed to followTheme, from the theme current
  // when it runs.
  followTheme(this, [this] {
    const auto& theme = currentTheme();
    setStyleSheet(
        QString("#searchField { background: %1; border: 1px solid %2; border-radius: %3px; }"
                "#searchField QLineEdit { background: transparent; border: none;"
                " padding: 0; }")
            .arg(theme.input.fill.name(QColor::HexArgb), theme.colors.outline.name(QColor::HexArgb))
            .arg(kHeight / 2));
  });
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 0, 10, 0);
  row->setSpacing(8);
  auto* icon = glyphButton(material_icons::kSearch, 20, this);
  // No click handler and no focus: the magnifier is only decoration.
  icon->setFocusPolicy(Qt::NoFocus);
  row->addWidget(icon);
  edit_ = new QLineEdit(this);
  edit_->setPlaceholderText(sentenceCase("Search..."));
  edit_->setFont(AppTextStyle::bodyMedium().font());
  row->addWidget(edit_, 1);
  clear_ = glyphButton(material_icons::kClose, 18, this);
  row->addWidget(clear_);

  // The text is read when the debounced call runs, not taken from the signal, so a burst of
  // keystrokes searches the last text.
  connect(edit_, &QLineEdit::textChanged, this, [this](const QString&) {
    debouncer_.run([this] { search_->search(edit_->text().toStdString()); });
  });
  // The cross only asks the cubit; the editor is emptied by the stream listener below when search
  // mode ends.
  connect(clear_, &QToolButton::clicked, this, [this] { search_->clear(); });
  // The starting mode is recorded so the first stream event is compared against it.
  searchMode_ = search_->state().isSearchMode();
  sub_ = search_->stream().listen([this](const SearchState& s) {
    const bool mode = s.isSearchMode();
    if (mode == searchMode_) return;
    searchMode_ = mode;
    // The blocker stops textChanged, so emptying the editor here does not schedule a search for
    // empty text.
    if (s.query.empty() && s.filterType == ClipboardItemType::unknown) {
      const QSignalBlocker block(edit_);
      edit_->clear();
    }
  });
}

// The listener is cancelled and the debouncer disposed so no pending search calls back into a
// destroyed field.
SearchField::~SearchField() {
  sub_.cancel();
  debouncer_.dispose();
}

ClipboardItemTypeFilter::ClipboardItemTypeFilter(std::shared_ptr<SearchCubit> search,
                                                 std::shared_ptr<foundation::Clock> clock,
                                                 QWidget* parent)
    : QToolButton(parent),
      search_(std::move(search)),
      fade_(std::move(clock), kFadeDuration, QEasingCurve(QEasingCurve::Linear)) {
  setFont(material_icons::font(24));
  setText(material_icons::glyph(material_icons::kFilterAlt));
  setAutoRaise(true);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(kHeight, kHeight);
  setStyleSheet("QToolButton { border: none; background: transparent; }");
  connect(this, &QToolButton::clicked, this, [this] { openMenu(); });
}

QMenu* ClipboardItemTypeFilter::openMenu() {
  QMenu* menu = buildMenu();
  // The menu deletes itself on close, so the pointer returned is good only while it is open.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // Without a compositing manager the opacity is ignored and the menu simply appears.
  menu->setWindowOpacity(0);
  // The menu's right edge meets the button's: with a 40 px button and a 180 px menu, x is -140 in
  // button coordinates, y just below it.
  menu->popup(mapToGlobal(QPoint(width() - menu->sizeHint().width(), height())));
  // The fade may outlive the menu, so each step checks the QPointer first.
  QPointer<QMenu> shown(menu);
  fade_.start([shown](double t) {
    if (shown) shown->setWindowOpacity(t);
  });
  return menu;
}

// unknown stands for no filter and comes first.
const std::vector<ClipboardItemType>& ClipboardItemTypeFilter::choices() {
  static const std::vector<ClipboardItemType> all = {
      ClipboardItemType::unknown, ClipboardItemType::text, ClipboardItemType::url,
      ClipboardItemType::image, ClipboardItemType::file};
  return all;
}

QMenu* ClipboardItemTypeFilter::buildMenu() {
  auto* menu = new QMenu(this);
  menu->setMaximumWidth(200);
  // The check mark shows the filter as it is when the menu is built.
  const ClipboardItemType current = search_->state().filterType;
  for (const ClipboardItemType type : choices()) {
    auto* action = menu->addAction(titleCase(ClipboardUiHelper::resolveFilterTypeLabel(type)));
    action->setCheckable(true);
    action->setChecked(type == current);
    connect(action, &QAction::triggered, this, [this, type] { search_->setFilterType(type); });
  }
  return menu;
}

}  // namespace corvane
