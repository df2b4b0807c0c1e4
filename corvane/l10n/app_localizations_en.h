/*
 * Declares the English table, which fills in every text that AppLocalizations leaves abstract.
 * Each override returns a newly built string. The locale name defaults to "en", and localeName
 * reports it.
 */
#pragma once

#include "corvane/l10n/app_localizations.h"

namespace corvane {

// The English table, the only one the application has.
class AppLocalizationsEn : public AppLocalizations {
 public:
  // Takes the name by value and moves it into the base, so a caller that passes a temporary does
  // not copy it.
  explicit AppLocalizationsEn(QString localeName = QStringLiteral("en"))
      : AppLocalizations(std::move(localeName)) {}

  QString pasteToApp(const QString& app) const override;
  QString versionInfo(const QString& version, const QString& build) const override;
  QString trackingResumedForApp(const QString& app) const override;
  QString trackingResumedForAppDescription(const QString& app) const override;
  QString appNoLongerTracked(const QString& app) const override;
  QString appNoLongerTrackedDescription(const QString& app) const override;
  QString toggleWindowQuickAccess(const QString& shortcut) const override;
  QString copiedToClipboard(const QString& label) const override;
  QString retentionExpiresIn(int value, const QString& unit) const override;
  QString stopTrackingApp(const QString& app) const override;
  QString resumeTrackingApp(const QString& app) const override;
  QString stopTrackingAppConfirmation(const QString& app) const override;
  QString resumeTrackingAppConfirmation(const QString& app) const override;
  // The four count texts share the plural helper. Only itemsCount and appsCount write zero as a
  // word.
  QString itemsCount(int count) const override;
  QString appsCount(int count) const override;
  QString minutesCount(int count) const override;
  QString daysCount(int count) const override;
  QString couldNotOpenLink(const QString& url) const override;
  QString copiesNotSavedCannotOpen(const QString& file, const QString& reason) const override;
  QString copiesNotSavedCannotWrite(const QString& file, const QString& reason) const override;
  QString damagedFileKeptAside(const QString& file, const QString& keptAs) const override;
  // dismiss, cancel and close take no arguments and return fixed words: these are the shared
  // button texts.
  QString dismiss() const override;
  QString copyright(int year) const override;
  QString cancel() const override;
  QString close() const override;
};

}  // namespace corvane
