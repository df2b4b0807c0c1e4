#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/share/program_launcher.h"

class QLabel;
class QPushButton;

namespace platform {

// The small share window of our own (Linux has no share sheet): copy, send by
// e-mail (texts and links only: a mailto: link cannot attach), save as…, and
// show a file in its folder. Programs start from argument lists. UI thread only.
class ShareWindow : public QDialog {
  Q_OBJECT
 public:
  // Asks where to save; empty when the user gave up.
  using SaveLocation = std::function<QString(QWidget* parent, const QString& suggestedName)>;

  // A text (or link) to share.
  ShareWindow(std::string text, std::shared_ptr<ProgramLauncher> launcher,
              SaveLocation saveLocation = askSaveLocation, QWidget* parent = nullptr);
  // Files to share.
  ShareWindow(std::vector<std::string> paths, std::shared_ptr<ProgramLauncher> launcher,
              SaveLocation saveLocation = askSaveLocation, QWidget* parent = nullptr);

  // The mailto: link that carries the text as the message body.
  static QString mailtoLink(const std::string& text);
  static QString askSaveLocation(QWidget* parent, const QString& suggestedName);

  QPushButton* copyButton() const { return copy_; }
  QPushButton* emailButton() const { return email_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* showInFolderButton() const { return showInFolder_; }
  QLabel* statusLabel() const { return status_; }

 private:
  void build(const QString& summary);
  void copy();
  void sendByEmail();
  void saveAs();
  void showInFolder();
  void report(const QString& text);

  std::string text_;
  std::vector<std::string> paths_;
  bool isText_;
  std::shared_ptr<ProgramLauncher> launcher_;
  SaveLocation saveLocation_;
  QPushButton* copy_ = nullptr;
  QPushButton* email_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* showInFolder_ = nullptr;
  QLabel* status_ = nullptr;
};

}  // namespace platform
