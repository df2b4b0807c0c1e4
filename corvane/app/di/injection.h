#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

#include "foundation/di/service_locator.h"
#include "platform/paths/paths.h"

namespace corvane {

// Runs the registrations in their fixed order on the locator (the process-wide
// one unless given); each comes after what it resolves. UI thread only.
QCoro::Task<void> configureDependencies(foundation::ServiceLocator& locator = foundation::getIt(),
                                        std::shared_ptr<platform::Paths> paths = nullptr);

}  // namespace corvane
