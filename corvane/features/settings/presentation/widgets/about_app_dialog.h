/*
 * Declares the about dialog and the loader type that supplies its version. The constructor calls
 * the loader once; isLoading and buildInfo report how that load ended. websiteUrl, privacyUrl and
 * launchUrl expose the targets of the dialog's link rows.
 */
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include "corvane/core/services/package_info/package_info.h"

#include <qcoro/qcorotask.h>

#include "foundation/async/clock.h"

class QLabel;
class QVBoxLayout;

namespace platform {
class UrlOpener;
}

namespace corvane {

using PackageInfoLoader = std::function<QCoro::Task<std::optional<PackageInfo>>()>;
// From the build settings.
PackageInfoLoader buildPackageInfo();

// The product's name, tagline, version (copyable), web site and privacy page,
// and the copyright line. Links open only http(s) addresses.
class AboutAppDialog : public QDialog {
  Q_OBJECT
 public:
  // A null opener means the locator's or a Qt-based one; an empty websiteUrl means the build's
  // address.
  explicit AboutAppDialog(QWidget* parent = nullptr, PackageInfoLoader loader = buildPackageInfo(),
                          std::shared_ptr<platform::UrlOpener> opener = nullptr,
                          std::shared_ptr<foundation::Clock> clock = foundation::systemClock(),
                          QString websiteUrl = {});

  bool isLoading() const { return loading_; }
  const QString& buildInfo() const { return buildInfo_; }
  QString websiteUrl() const { return website_; }
  // Built on the slash-trimmed address, so exactly one slash comes before privacy.
  QString privacyUrl() const { return website_ + QStringLiteral("/privacy"); }
  void launchUrl(const QString& address);

 private:
  void onLoaded(std::optional<PackageInfo> info);

  std::shared_ptr<platform::UrlOpener> opener_;
  std::shared_ptr<foundation::Clock> clock_;
  QString website_;
  // True until the load ends, whether it succeeded or not.
  bool loading_ = true;
  std::optional<PackageInfo> info_;
  QString buildInfo_;
  // Owned by the content column's layout; onLoaded appends the version line to it.
  QVBoxLayout* versionSlot_ = nullptr;
  QWidget* spinner_ = nullptr;
};

}  // namespace corvane
