/*
 * Builds each English text by joining fixed phrases around the caller's arguments, inserted
 * verbatim with no escaping or reordering. The count texts share plural, which returns a fixed
 * phrase for zero or one and otherwise puts the number before a suffix.
 */
#include "corvane/l10n/app_localizations_en.h"

namespace corvane {

namespace {

// Exactly 0 and exactly 1 have their own forms; every other count, negative
// ones included, takes the plural.
QString plural(int count, const QString& zero, const QString& one, const QString& other) {
  if (count == 0) return zero;
  if (count == 1) return one;
  // The suffix starts with a space, so plural(5, ..., " items") gives "5 items" and plural(-2,
  // ..., " items") gives "-2 items".
  return QString::number(count) + other;
}

}  // namespace

QString AppLocalizationsEn::pasteToApp(const QString& app) const {
  return QStringLiteral("Paste to ") + app;
}

// versionInfo("2.1", "40") gives "Version 2.1 (Build 40)".
QString AppLocalizationsEn::versionInfo(const QString& version, const QString& build) const {
  return QStringLiteral("Version ") + version + QStringLiteral(" (Build ") + build +
         QStringLiteral(")");
}

QString AppLocalizationsEn::trackingResumedForApp(const QString& app) const {
  return QStringLiteral("Tracking resumed for ") + app;
}

QString AppLocalizationsEn::trackingResumedForAppDescription(const QString& app) const {
  return QStringLiteral("Clipboard items from ") + app +
         QStringLiteral(" will now appear in your history.");
}

QString AppLocalizationsEn::appNoLongerTracked(const QString& app) const {
  return app + QStringLiteral(" no longer tracked");
}

QString AppLocalizationsEn::appNoLongerTrackedDescription(const QString& app) const {
  return QStringLiteral("ClipboardItem from ") + app +
         QStringLiteral(" will no longer be saved. You can change this in the Settings.");
}

QString AppLocalizationsEn::toggleWindowQuickAccess(const QString& shortcut) const {
  return QStringLiteral("Toggle Tarvolt anytime with ") + shortcut;
}

QString AppLocalizationsEn::copiedToClipboard(const QString& label) const {
  return label + QStringLiteral(" copied to clipboard");
}

// The number is printed as is and unit is appended unchanged: retentionExpiresIn(3, "days") gives
// "Auto-Removed in 3 days". The caller must pass the unit already in its singular or plural form.
QString AppLocalizationsEn::retentionExpiresIn(int value, const QString& unit) const {
  return QStringLiteral("Auto-Removed in ") + QString::number(value) + QStringLiteral(" ") + unit;
}

QString AppLocalizationsEn::stopTrackingApp(const QString& app) const {
  return QStringLiteral("Stop tracking ") + app;
}

QString AppLocalizationsEn::resumeTrackingApp(const QString& app) const {
  return QStringLiteral("Resume tracking ") + app;
}

QString AppLocalizationsEn::stopTrackingAppConfirmation(const QString& app) const {
  return QStringLiteral("Tarvolt will no longer save clipboard items copied from ") + app +
         QStringLiteral(".");
}

QString AppLocalizationsEn::resumeTrackingAppConfirmation(const QString& app) const {
  return QStringLiteral("Resume clipboard tracking for ") + app + QStringLiteral("?");
}

// itemsCount(0) gives "No items", itemsCount(1) gives "1 item" and itemsCount(12) gives "12
// items".
QString AppLocalizationsEn::itemsCount(int count) const {
  return plural(count, QStringLiteral("No items"), QStringLiteral("1 item"),
                QStringLiteral(" items"));
}

QString AppLocalizationsEn::appsCount(int count) const {
  return plural(count, QStringLiteral("No apps"), QStringLiteral("1 app"), QStringLiteral(" apps"));
}

QString AppLocalizationsEn::minutesCount(int count) const {
  // Unlike the items and apps counts, zero keeps a digit here rather than a word: minutesCount(0)
  // gives "0 minute" and minutesCount(2) gives "2 minutes".
  return plural(count, QStringLiteral("0 minute"), QStringLiteral("1 minute"),
                QStringLiteral(" minutes"));
}

QString AppLocalizationsEn::daysCount(int count) const {
  return plural(count, QStringLiteral("0 day"), QStringLiteral("1 day"), QStringLiteral(" days"));
}

QString AppLocalizationsEn::couldNotOpenLink(const QString& url) const {
  return QStringLiteral("Could not open link ") + url;
}

QString AppLocalizationsEn::copiesNotSavedCannotOpen(const QString& file,
                                                     const QString& reason) const {
  // file and reason are inserted verbatim, with reason in parentheses: a file "history.db" and a
  // reason "Permission denied" give "Copies are not being saved: history.db cannot be opened
  // (Permission denied).".
  return QStringLiteral("Copies are not being saved: ") + file + " cannot be opened (" + reason +
         ").";
}

QString AppLocalizationsEn::copiesNotSavedCannotWrite(const QString& file,
                                                      const QString& reason) const {
  return QStringLiteral("Copies are not being saved: ") + file + " cannot be written (" + reason +
         ").";
}

// Both names are inserted unchanged: keptAs is the name the damaged file was kept under, and file
// is the name of the new one.
QString AppLocalizationsEn::damagedFileKeptAside(const QString& file, const QString& keptAs) const {
  return file + QStringLiteral(" was damaged and could not be read. It was kept aside as ") +
         keptAs + " and a new one was started.";
}

QString AppLocalizationsEn::dismiss() const { return QStringLiteral("Dismiss"); }

QString AppLocalizationsEn::copyright(int year) const {
  return QStringLiteral("\u00A9 ") + QString::number(year) +
         QStringLiteral(" Tarvolt. All rights reserved.");
}

QString AppLocalizationsEn::cancel() const { return QStringLiteral("Cancel"); }

QString AppLocalizationsEn::close() const { return QStringLiteral("Close"); }

}  // namespace corvane
