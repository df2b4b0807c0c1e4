/*
 * Resolves a locale to its table: only English is supported, and load either throws for another
 * locale or hands back the one English table.
 */
#include "corvane/l10n/app_localizations.h"

#include "corvane/l10n/app_localizations_en.h"
#include "foundation/errors/exception.h"

namespace corvane {

const AppLocalizationsDelegate AppLocalizations::delegate{};

QList<QLocale> AppLocalizations::supportedLocales() { return {QLocale(QLocale::English)}; }

bool AppLocalizationsDelegate::isSupported(const QLocale& locale) const {
  return locale.language() == QLocale::English;
}

std::shared_ptr<const AppLocalizations> AppLocalizationsDelegate::load(
    const QLocale& locale) const {
  if (!isSupported(locale)) {
    throw foundation::Exception("AppLocalizations.delegate failed to load unsupported locale \"" +
                                locale.name().toStdString() + "\"");
  }
  // Built once, on the first load, as a function-local static, and shared by every later call;
  // this is why localizationsOf may keep a reference to it.
  static const auto english = std::make_shared<const AppLocalizationsEn>();
  return english;
}

}  // namespace corvane
