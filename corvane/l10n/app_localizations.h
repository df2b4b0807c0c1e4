#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <memory>

namespace corvane {

class AppLocalizations;

// Hands the application its table for a locale.
class AppLocalizationsDelegate {
 public:
  // Whether the locale's language is English (Qt already maps deprecated
  // language codes, such as "iw", to their current ones).
  bool isSupported(const QLocale& locale) const;
  // The English table, at once; throws foundation::Exception naming any
  // other locale.
  std::shared_ptr<const AppLocalizations> load(const QLocale& locale) const;
  bool shouldReload() const { return false; }
};

// The texts that take parameters, and the shared button texts.
class AppLocalizations {
 public:
  explicit AppLocalizations(QString localeName) : localeName_(std::move(localeName)) {}
  virtual ~AppLocalizations() = default;

  static const AppLocalizationsDelegate delegate;
  static QList<QLocale> supportedLocales();

  const QString& localeName() const { return localeName_; }

  virtual QString pasteToApp(const QString& app) const = 0;
  virtual QString versionInfo(const QString& version, const QString& build) const = 0;
  virtual QString trackingResumedForApp(const QString& app) const = 0;
  virtual QString trackingResumedForAppDescription(const QString& app) const = 0;
  virtual QString appNoLongerTracked(const QString& app) const = 0;
  virtual QString appNoLongerTrackedDescription(const QString& app) const = 0;
  virtual QString toggleWindowQuickAccess(const QString& shortcut) const = 0;
  virtual QString copiedToClipboard(const QString& label) const = 0;
  virtual QString retentionExpiresIn(int value, const QString& unit) const = 0;
  virtual QString stopTrackingApp(const QString& app) const = 0;
  virtual QString resumeTrackingApp(const QString& app) const = 0;
  virtual QString stopTrackingAppConfirmation(const QString& app) const = 0;
  virtual QString resumeTrackingAppConfirmation(const QString& app) const = 0;
  virtual QString itemsCount(int count) const = 0;
  virtual QString appsCount(int count) const = 0;
  virtual QString minutesCount(int count) const = 0;
  virtual QString daysCount(int count) const = 0;
  virtual QString couldNotOpenLink(const QString& url) const = 0;
  virtual QString copiesNotSavedCannotOpen(const QString& file, const QString& reason) const = 0;
  virtual QString copiesNotSavedCannotWrite(const QString& file, const QString& reason) const = 0;
  virtual QString damagedFileKeptAside(const QString& file, const QString& keptAs) const = 0;
  virtual QString dismiss() const = 0;
  virtual QString copyright(int year) const = 0;
  virtual QString cancel() const = 0;
  virtual QString close() const = 0;

 private:
  QString localeName_;
};

}  // namespace corvane
