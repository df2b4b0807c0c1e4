#include "corvane/l10n/localizations_of.h"

#include <QWidget>

namespace corvane {

const AppLocalizations& localizationsOf(const QWidget* context) {
  const QLocale locale = context ? context->locale() : QLocale();
  const auto& delegate = AppLocalizations::delegate;
  // The delegate keeps its tables for the life of the process.
  return *delegate.load(delegate.isSupported(locale) ? locale : QLocale(QLocale::English));
}

}  // namespace corvane
