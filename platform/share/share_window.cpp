/*
 * Shows a small dialog that shares either one text or a list of files. Each constructor stores its
 * content and kind before build, which adds Copy always, e-mail for text only, Save As for text or
 * exactly one file, and Show in Folder for a non-empty file list. Each button's handler reports
 * its outcome in the status label. Programs are started through the launcher as xdg-open with an
 * argument list, and the save target comes from the injected SaveLocation function.
 */
#include "platform/share/share_window.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSaveFile>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/image/bounded_image.h"

namespace platform {

namespace {

QString summaryOfText(const std::string& text) {
  QString s = QString::fromStdString(text);
  // The limit counts UTF-16 units: a 300-unit text keeps its first 277 units plus "...", 280 in
  // all.
  if (s.size() > 280) s = s.left(277) + "...";
  return s;
}

// Written beside the target and renamed over it: a copy that fails midway
// leaves the file it was to replace.
bool copyFile(const QString& source, const QString& target) {
  QFile in(source);
  QSaveFile out(target);
  // On any early return the QSaveFile is destroyed without commit, so its temporary file is
  // discarded and the target is left as it was.
  if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) return false;
  std::vector<char> chunk(64 * 1024);
  for (;;) {
    const qint64 n = in.read(chunk.data(), qint64(chunk.size()));
    // A read error also returns before commit, leaving the old target intact.
    if (n < 0) return false;
    if (n == 0) break;
    if (out.write(chunk.data(), n) != n) return false;
  }
  if (!out.commit()) return false;
  // As a plain copy: the source's permissions.
  QFile::setPermissions(target, in.permissions());
  return true;
}

QString summaryOfFiles(const std::vector<std::string>& paths) {
  QStringList names;
  // Only the file names are shown, one per line, not their folders.
  for (const std::string& p : paths) names << QFileInfo(QString::fromStdString(p)).fileName();
  return names.join('\n');
}

}  // namespace

ShareWindow::ShareWindow(std::string text, std::shared_ptr<ProgramLauncher> launcher,
                         SaveLocation saveLocation, QWidget* parent)
    : QDialog(parent),
      text_(std::move(text)),
      isText_(true),
      launcher_(std::move(launcher)),
      saveLocation_(std::move(saveLocation)) {
  // Built from text_ because the parameter has been moved from; build also reads isText_, so the
  // members must be set first.
  build(summaryOfText(text_));
}

ShareWindow::ShareWindow(std::vector<std::string> paths, std::shared_ptr<ProgramLauncher> launcher,
                         SaveLocation saveLocation, QWidget* parent)
    : QDialog(parent),
      paths_(std::move(paths)),
      isText_(false),
      launcher_(std::move(launcher)),
      saveLocation_(std::move(saveLocation)) {
  // paths_, not the moved-from parameter; an empty list still builds a window with Copy and Close
  // only.
  build(summaryOfFiles(paths_));
}

void ShareWindow::build(const QString& summary) {
  setObjectName("ShareWindow");
  setWindowTitle("Share");
  // Above the overlay window, which stays on top of everything else.
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  auto* layout = new QVBoxLayout(this);
  auto* content = new QLabel(summary, this);
  content->setWordWrap(true);
  // Plain text, so a shared text containing markup is shown as typed.
  content->setTextFormat(Qt::PlainText);
  content->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(content);

  auto* buttons = new QHBoxLayout;
  copy_ = new QPushButton("Copy", this);
  buttons->addWidget(copy_);
  connect(copy_, &QPushButton::clicked, this, &ShareWindow::copy);
  if (isText_) {
    email_ = new QPushButton("Send by E-mail", this);
    buttons->addWidget(email_);
    connect(email_, &QPushButton::clicked, this, &ShareWindow::sendByEmail);
  }
  // Save As needs a single source: the text, or exactly one file.
  if (isText_ || paths_.size() == 1) {
    save_ = new QPushButton("Save As…", this);
    buttons->addWidget(save_);
    connect(save_, &QPushButton::clicked, this, &ShareWindow::saveAs);
  }
  // showInFolder reads paths_.front(), so the button exists only when there is a path.
  if (!isText_ && !paths_.empty()) {
    showInFolder_ = new QPushButton("Show in Folder", this);
    buttons->addWidget(showInFolder_);
    connect(showInFolder_, &QPushButton::clicked, this, &ShareWindow::showInFolder);
  }
  auto* close = new QPushButton("Close", this);
  buttons->addWidget(close);
  // Closing rejects the dialog; no handler closes it after acting, so several actions can be taken
  // in turn.
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  layout->addLayout(buttons);
  status_ = new QLabel(this);
  layout->addWidget(status_);
}

void ShareWindow::report(const QString& text) { status_->setText(text); }

QString ShareWindow::mailtoLink(const std::string& text) {
  // Percent-encoded as UTF-8: the text "a b&c" gives "mailto:?body=a%20b%26c", so & and spaces
  // cannot end the body early.
  return "mailto:?body=" +
         QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(text)));
}

QString ShareWindow::askSaveLocation(QWidget* parent, const QString& suggestedName) {
  return QFileDialog::getSaveFileName(parent, "Save As", suggestedName);
}

void ShareWindow::copy() {
  // Allocated with new because the clipboard takes ownership of the data.
  auto* data = new QMimeData;
  if (isText_) {
    data->setText(QString::fromStdString(text_));
  } else {
    QList<QUrl> urls;
    QStringList lines;
    for (const std::string& p : paths_) {
      urls << QUrl::fromLocalFile(QString::fromStdString(p));
      lines << QString::fromStdString(p);
    }
    data->setUrls(urls);
    // Also as plain text, one path per line, for targets that take no URLs.
    data->setText(lines.join('\n'));
    if (paths_.size() == 1) {
      // Only a lone file is tried as an image; image data is added only when the read reports it
      // decoded.
      const BoundedImage image = readImage({{}, QString::fromStdString(paths_.front())});
      if (image.decoded()) data->setImageData(image.image);
    }
  }
  QApplication::clipboard()->setMimeData(data);
  report("Copied");
}

void ShareWindow::sendByEmail() {
  // The link is one argument, so no shell interprets it.
  if (launcher_->startDetached("xdg-open", {mailtoLink(text_)}))
    report("Opening the e-mail program…");
  else
    report("The e-mail program could not be started");
}

void ShareWindow::saveAs() {
  const QString suggested = isText_ ? QString("shared_text.txt")
                                    : QFileInfo(QString::fromStdString(paths_.front())).fileName();
  const QString target = saveLocation_(this, suggested);
  // An empty target means the user gave up; nothing is reported.
  if (target.isEmpty()) return;
  bool ok = false;
  if (isText_) {
    QSaveFile file(target);
    // Committed only when every byte was written, so a short write leaves any existing file at the
    // target unchanged.
    ok = file.open(QIODevice::WriteOnly) &&
         file.write(QByteArray::fromStdString(text_)) == qint64(text_.size()) && file.commit();
  } else {
    const QString source = QString::fromStdString(paths_.front());
    // The file dialog has asked before replacing.
    ok = QFileInfo(target).absoluteFilePath() == QFileInfo(source).absoluteFilePath() ||
         copyFile(source, target);
  }
  report(ok ? "Saved" : "The file could not be saved");
}

void ShareWindow::showInFolder() {
  const QString folder = QFileInfo(QString::fromStdString(paths_.front())).absolutePath();
  // Success reports nothing; only a failure to start the program shows a status.
  if (!launcher_->startDetached("xdg-open", {folder})) report("The folder could not be opened");
}

}  // namespace platform
