#pragma once

#include <QWidget>
#include <memory>

#include "corvane/features/clipboard/domain/entities/clipboard_item.h"
#include "corvane/features/clipboard/presentation/pages/history_screen_deps.h"
#include "foundation/stream/subscription.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace corvane {

class ProgressSpinner;

// The edit screen's own state: the text it opened with and whether the field holds a change
// worth saving (trimmed, not empty, different from the trimmed opening text).
class ClipboardEditState {
 public:
  explicit ClipboardEditState(QString initialContent);
  const QString& initialContent() const { return initial_; }
  bool hasChanges(const QString& text) const;
  // "Characters: n" counts UTF-16 code units of the text as typed.
  static QString characterCount(const QString& text);

 private:
  QString initial_;
  std::string trimmedInitial_;  // trimmed once: hasChanges runs on every keystroke
};

// Edits one item's text: the field with its count, Save changes once there is a change; a
// save that succeeds closes the screen, one that fails says so and keeps the text.
class ClipboardEditPage : public QWidget {
  Q_OBJECT
 public:
  ClipboardEditPage(ClipboardItem clipboardItem, HistoryScreenDeps deps, QWidget* parent = nullptr);
  ~ClipboardEditPage() override;

  QPlainTextEdit* editor() const { return editor_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* backButton() const { return back_; }
  QString countText() const;
  bool saving() const;

 protected:
  // The screen is there to type in: its field takes the keys whenever it is shown.
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();

  ClipboardItem item_;
  HistoryScreenDeps deps_;
  ClipboardEditState state_;
  QPlainTextEdit* editor_;
  QPushButton* save_;
  QPushButton* back_;
  QLabel* count_;
  ProgressSpinner* spinner_;
  QLabel* saveGlyph_;
  foundation::Subscription sub_;
};

}  // namespace corvane
