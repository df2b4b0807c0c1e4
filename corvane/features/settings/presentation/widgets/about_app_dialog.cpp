#include "corvane/features/settings/presentation/widgets/about_app_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "build_settings.h"
#include "corvane/core/theme/theme_roles.h"
#include "corvane/core/widgets/copyable_content.h"
#include "corvane/core/widgets/link_opening.h"
#include "corvane/core/widgets/material_icons.h"
#include "corvane/core/widgets/settings_icons.h"
#include "corvane/l10n/localizations_of.h"
#include "foundation/async/detach.h"
#include "foundation/di/service_locator.h"
#include "platform/url_launcher/qt_url_opener.h"

namespace corvane {

namespace {

// A bordered row: icon, label, chevron; the whole row is tappable.
class LinkButton : public QFrame {
 public:
  // The label doubles as the accessible name, and both icons are fixed at 20 pixels.
  LinkButton(char16_t icon, const QString& label, std::function<void()> onTap, QWidget* parent)
      : QFrame(parent), onTap_(std::move(onTap)) {
    setThemeRole(this, "card");
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->addWidget(settingsIcon(icon, 20, this));
    auto* text = new QLabel(label, this);
    setTextRole(text, TextRole::bodyLarge);
    row->addWidget(text, 1);
    row->addWidget(settingsIcon(settings_icons::kChevronRight, 20, this));
  }

 protected:
  // Fires only for a left-button release inside the row, so pressing and then dragging off it does
  // nothing; a missing callback is skipped.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()) && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

// Prefers an opener registered with the service locator and otherwise makes a Qt-based one.
std::shared_ptr<platform::UrlOpener> defaultOpener() {
  auto& locator = foundation::getIt();
  if (locator.isRegistered<platform::UrlOpener>()) return locator.get<platform::UrlOpener>();
  return std::make_shared<platform::QtUrlOpener>();
}

// An exception from starting or awaiting the loader ends as no info, so the dialog still leaves
// its loading state. done is skipped when the dialog was destroyed meanwhile.
QCoro::Task<void> load(QPointer<AboutAppDialog> dialog, PackageInfoLoader loader,
                       std::function<void(std::optional<PackageInfo>)> done) {
  std::optional<PackageInfo> info;
  try {
    auto loading = loader();
    info = co_await std::move(loading);
  } catch (...) {
    info.reset();
  }
  if (dialog) done(std::move(info));
}

// Only the web site's own kind of address goes to the desktop's opener.
std::optional<QUrl> webAddress(const QString& address) {
  // StrictMode rejects malformed input instead of tolerating it. An ftp address, or a path with no
  // host, yields nothing, so the opener never sees it.
  const QUrl url(address, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http")) &&
      !url.host().isEmpty())
    return url;
  return std::nullopt;
}

}  // namespace

// Never throws and never suspends: it returns the version and build number compiled into the build
// settings.
PackageInfoLoader buildPackageInfo() {
  return []() -> QCoro::Task<std::optional<PackageInfo>> {
    co_return PackageInfo{build_settings::kAppVersion, build_settings::kBuildNumber};
  };
}

// An empty websiteUrl takes the build's address. Trailing slashes are stripped so privacyUrl adds
// exactly one: an address ending in two slashes ends bare, then gains /privacy.
AboutAppDialog::AboutAppDialog(QWidget* parent, PackageInfoLoader loader,
                               std::shared_ptr<platform::UrlOpener> opener,
                               std::shared_ptr<foundation::Clock> clock, QString websiteUrl)
    : QDialog(parent),
      opener_(opener ? std::move(opener) : defaultOpener()),
      clock_(std::move(clock)),
      website_(websiteUrl.isEmpty() ? QString::fromLatin1(build_settings::kWebsiteUrl)
                                    : std::move(websiteUrl)) {
  while (website_.endsWith(QLatin1Char('/'))) website_.chop(1);
  setWindowTitle(QStringLiteral("About Tarvolt"));
  setModal(true);
  setMaximumWidth(480);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll);
  auto* content = new QWidget();
  scroll->setWidget(content);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(28, 28, 28, 24);
  column->setSpacing(12);

  auto* icon = new QLabel(material_icons::glyph(settings_icons::kInfo), content);
  icon->setFont(material_icons::font(32));
  icon->setAlignment(Qt::AlignCenter);
  icon->setFixedSize(64, 64);
  // The icon is drawn in the palette's highlight colour on a tile of that colour at alpha 40 out
  // of 255.
  const QColor primary = palette().color(QPalette::Highlight);
  icon->setStyleSheet(QStringLiteral("color: %1; background-color: rgba(%2, %3, %4, 40); "
                                     "border-radius: 16px;")
                          .arg(primary.name())
                          .arg(primary.red())
                          .arg(primary.green())
                          .arg(primary.blue()));
  column->addWidget(icon, 0, Qt::AlignHCenter);
  auto* title = new QLabel(QStringLiteral("About Tarvolt"), content);
  setTextRole(title, TextRole::headlineSmall);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  column->addWidget(title, 0, Qt::AlignHCenter);
  auto* tagline =
      new QLabel(QStringLiteral("Tarvolt - Your clipboard, finally under control."), content);
  setTextRole(tagline, TextRole::bodyMedium);
  tagline->setWordWrap(true);
  tagline->setAlignment(Qt::AlignCenter);
  column->addWidget(tagline);

  // Keeps the version's place in the column: the busy bar now, the version line once onLoaded
  // appends it.
  versionSlot_ = new QVBoxLayout();
  auto* spinner = new QProgressBar(content);
  spinner->setRange(0, 0);
  spinner->setTextVisible(false);
  spinner->setFixedSize(40, 4);
  spinner_ = spinner;
  versionSlot_->addWidget(spinner_, 0, Qt::AlignHCenter);
  column->addLayout(versionSlot_);

  // The link rows check this pointer and read the addresses at tap time.
  QPointer<AboutAppDialog> self(this);
  column->addWidget(new LinkButton(
      settings_icons::kComputer, QStringLiteral("Website"),
      [self] {
        if (self) self->launchUrl(self->websiteUrl());
      },
      content));
  column->addWidget(new LinkButton(
      settings_icons::kShield, QStringLiteral("Privacy Policy"),
      [self] {
        if (self) self->launchUrl(self->privacyUrl());
      },
      content));
  // The year comes from the injected clock, in local time.
  const int year = clock_->now().toLocal().year();
  auto* copyright = new QLabel(localizationsOf(this).copyright(year), content);
  copyright->setObjectName(QStringLiteral("copyright"));
  setTextRole(copyright, TextRole::bodySmall);
  copyright->setAlignment(Qt::AlignCenter);
  column->addWidget(copyright);
  auto* close = new QPushButton(localizationsOf(this).close(), content);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  column->addWidget(close);
  // Width 440, within the 480 cap; height from the hint of the finished layout.
  resize(440, sizeHint().height());

  // Started last, because onLoaded writes to spinner_ and versionSlot_, which must exist by then.
  foundation::detach(load(self, std::move(loader),
                          [self](std::optional<PackageInfo> info) {
                            if (self) self->onLoaded(std::move(info));
                          }),
                     "Loading the application information", "AboutAppDialog");
}

// loading_ turns false on failure too; with no info the bar is hidden and the slot stays empty.
void AboutAppDialog::onLoaded(std::optional<PackageInfo> info) {
  loading_ = false;
  info_ = std::move(info);
  spinner_->hide();
  if (!info_) return;
  buildInfo_ = localizationsOf(this).versionInfo(QString::fromStdString(info_->version),
                                                 QString::fromStdString(info_->buildNumber));
  auto* line = new QLabel(buildInfo_);
  line->setObjectName(QStringLiteral("versionLine"));
  setThemeRole(line, "chip");
  // Wrapped in CopyableContent so the formatted version and build line can be copied.
  versionSlot_->addWidget(new CopyableContent(QStringLiteral("App Build Info"), buildInfo_, true,
                                              line, nullptr, {}, clock_),
                          0, Qt::AlignHCenter);
}

// The task holds its own copy of the opener's shared pointer. An address webAddress rejects
// arrives as no URL beside the original text, leaving the outcome to openLinkTellingFailure.
void AboutAppDialog::launchUrl(const QString& address) {
  LinkOpener open = [opener = opener_](QUrl url) { return opener->openUrl(std::move(url)); };
  foundation::detach(openLinkTellingFailure(QPointer<QWidget>(this), std::move(open),
                                            webAddress(address), address, clock_),
                     "Opening a link", "AboutAppDialog");
}

}  // namespace corvane
