/*
 * Tests the English localization: plural forms, texts with parameters, and which locales the
 * delegate accepts and loads. Plural cases run from one table of methods and counts. The delegate
 * test checks that only English is supported and that loading any other locale throws with the
 * locale name in the message.
 */
#include "corvane/l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "corvane/l10n/app_localizations_en.h"
#include "foundation/errors/exception.h"

namespace corvane {
namespace {

TEST(AppLocalizationsEn, Plurals) {
  const AppLocalizationsEn l10n;
  struct Case {
    // A std::function lets the four count methods share one case table.
    std::function<QString(int)> method;
    int count;
    const char* expected;
  };
  // The lambdas capture l10n by reference; it outlives the loop that calls them.
  const auto items = [&](int n) { return l10n.itemsCount(n); };
  const auto apps = [&](int n) { return l10n.appsCount(n); };
  const auto minutes = [&](int n) { return l10n.minutesCount(n); };
  const auto days = [&](int n) { return l10n.daysCount(n); };
  // Items and apps have a "No …" form for zero. Minutes and days keep the singular for zero ("0
  // minute"). Negative counts take the plural ("-1 items", "-3 days").
  const std::vector<Case> cases = {
      {items, 0, "No items"},      {items, 1, "1 item"},     {items, 2, "2 items"},
      {items, -1, "-1 items"},     {apps, 0, "No apps"},     {apps, 1, "1 app"},
      {apps, 12, "12 apps"},       {minutes, 0, "0 minute"}, {minutes, 1, "1 minute"},
      {minutes, 15, "15 minutes"}, {days, 0, "0 day"},       {days, 1, "1 day"},
      {days, 30, "30 days"},       {days, -3, "-3 days"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.method(c.count), QString(c.expected)) << c.expected;
}

TEST(AppLocalizationsEn, ParameterisedTexts) {
  const AppLocalizationsEn l10n;
  // A non-ASCII app name checks that parameters are inserted unchanged.
  const QString app = QStringLiteral("Café");
  EXPECT_EQ(l10n.localeName(), "en");
  EXPECT_EQ(l10n.pasteToApp(app), "Paste to Café");
  EXPECT_EQ(l10n.versionInfo("1.2.0", "42"), "Version 1.2.0 (Build 42)");
  EXPECT_EQ(l10n.trackingResumedForApp(app), "Tracking resumed for Café");
  EXPECT_EQ(l10n.trackingResumedForAppDescription(app),
            "Clipboard items from Café will now appear in your history.");
  EXPECT_EQ(l10n.appNoLongerTracked(app), "Café no longer tracked");
  EXPECT_EQ(l10n.appNoLongerTrackedDescription(app),
            "ClipboardItem from Café will no longer be saved. You can change this in the "
            "Settings.");
  EXPECT_EQ(l10n.toggleWindowQuickAccess("Cmd + Shift + V"),
            "Toggle Tarvolt anytime with Cmd + Shift + V");
  EXPECT_EQ(l10n.copiedToClipboard("Link"), "Link copied to clipboard");
  EXPECT_EQ(l10n.retentionExpiresIn(3, "days"), "Auto-Removed in 3 days");
  EXPECT_EQ(l10n.stopTrackingApp(app), "Stop tracking Café");
  EXPECT_EQ(l10n.resumeTrackingApp(app), "Resume tracking Café");
  EXPECT_EQ(l10n.stopTrackingAppConfirmation(app),
            "Tarvolt will no longer save clipboard items copied from Café.");
  EXPECT_EQ(l10n.resumeTrackingAppConfirmation(app), "Resume clipboard tracking for Café?");
  EXPECT_EQ(l10n.couldNotOpenLink("https://x.io"), "Could not open link https://x.io");
  EXPECT_EQ(l10n.copyright(2026), QString::fromUtf8("\u00A9 2026 Tarvolt. All rights reserved."));
  EXPECT_EQ(l10n.cancel(), "Cancel");
  EXPECT_EQ(l10n.close(), "Close");
}

TEST(AppLocalizationsDelegate, LoadsEnglishOnly) {
  const auto& delegate = AppLocalizations::delegate;
  // English matches in any region, and the loaded texts are the English ones.
  for (const QLocale& english :
       {QLocale("en"), QLocale("en_GB"), QLocale(QLocale::English, QLocale::India)}) {
    EXPECT_TRUE(delegate.isSupported(english)) << english.name().toStdString();
    EXPECT_EQ(delegate.load(english)->itemsCount(2), "2 items");
  }
  // Other languages and the C locale are refused.
  for (const QLocale& other : {QLocale("de_DE"), QLocale("iw"), QLocale::c()}) {
    EXPECT_FALSE(delegate.isSupported(other)) << other.name().toStdString();
  }
  // Loading an unsupported locale must throw foundation::Exception naming that locale; FAIL runs
  // only if load returns.
  try {
    delegate.load(QLocale("fr_FR"));
    FAIL() << "loaded an unsupported locale";
  } catch (const foundation::Exception& e) {
    EXPECT_NE(e.message().find("fr_FR"), std::string::npos) << e.message();
  }
  EXPECT_FALSE(delegate.shouldReload());
  // Exactly one supported locale, and it is English, matching isSupported above.
  ASSERT_EQ(AppLocalizations::supportedLocales().size(), 1);
  EXPECT_EQ(AppLocalizations::supportedLocales().front().language(), QLocale::English);
}

}  // namespace
}  // namespace corvane
