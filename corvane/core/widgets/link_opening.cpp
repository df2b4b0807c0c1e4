/*
 * Awaits the opener and reports, in a snack bar, any outcome other than success, unless the view
 * went away while waiting.
 */
#include "corvane/core/widgets/link_opening.h"

#include "corvane/core/widgets/snack_bars.h"
#include "corvane/l10n/localizations_of.h"

namespace corvane {

QCoro::Task<void> openLinkTellingFailure(QPointer<QWidget> view, LinkOpener opener,
                                         std::optional<QUrl> url, QString shown,
                                         std::shared_ptr<foundation::Clock> clock) {
  bool opened = false;
  bool failed = false;
  // With no address nothing is opened, so the result counts as not opened and the "could not open"
  // message is shown.
  if (url) {
    try {
      auto opening = opener(std::move(*url));
      opened = co_await std::move(opening);
    } catch (...) {
      failed = true;
    }
  }
  // The QPointer turns null if the view was destroyed during the await.
  if (!view || opened) co_return;
  const QString text =
      failed ? QStringLiteral("Error opening link") : localizationsOf(view).couldNotOpenLink(shown);
  // A null clock falls back to the system clock.
  SnackBars::show(view, SnackBar::text(text), clock ? clock : foundation::systemClock());
}

}  // namespace corvane
