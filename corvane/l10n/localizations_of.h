#pragma once

#include "corvane/l10n/app_localizations.h"

class QWidget;

namespace corvane {

// The table for a view: its locale's when supported, else English, the
// application's only locale (as the locale resolution falls back to it).
const AppLocalizations& localizationsOf(const QWidget* context);

}  // namespace corvane
