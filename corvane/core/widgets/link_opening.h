#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "foundation/async/clock.h"

namespace corvane {

// The desktop's URL opener: whether it could open the address.
using LinkOpener = std::function<QCoro::Task<bool>(QUrl)>;

// Hands the address to the opener (nothing: an address that may not be opened) and,
// while the view is shown, tells a failure in a snack bar: "Could not open link " and
// `shown` when it could not be opened, "Error opening link" when opening raised an error.
QCoro::Task<void> openLinkTellingFailure(QPointer<QWidget> view, LinkOpener opener,
                                         std::optional<QUrl> url, QString shown,
                                         std::shared_ptr<foundation::Clock> clock);

}  // namespace corvane
