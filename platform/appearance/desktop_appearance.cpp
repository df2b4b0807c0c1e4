/*
 * Reads the desktop's light or dark preference, first from the desktop portal's Settings interface
 * over the session D-Bus and otherwise from GTK settings. colorScheme asks the portal once and
 * caches the answer in portal_. It falls back to GTK_THEME and the user's gtk-3.0 settings.ini
 * when the portal gives nothing or no preference. The SettingChanged signal, connected in the
 * constructor, updates that cache and emits colorSchemeChanged, so later calls need no new D-Bus
 * round trip.
 */
#include "platform/appearance/desktop_appearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace platform {

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
// The portal answers in milliseconds when it runs; never hold up the UI longer.
constexpr int kPortalTimeoutMs = 250;

// Portal values can arrive wrapped in several QDBusVariant layers; all of them are peeled so
// toUInt sees the number itself.
QVariant unwrap(QVariant v) {
  while (v.userType() == qMetaTypeId<QDBusVariant>()) v = v.value<QDBusVariant>().variant();
  return v;
}
}  // namespace

DesktopAppearance::DesktopAppearance(QObject* parent) : SystemAppearance(parent) {
  auto bus = QDBusConnection::sessionBus();
  // Without a session bus no change signal arrives, and readPortal also returns nothing, leaving
  // colorScheme to the fallbacks.
  if (bus.isConnected()) {
    bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onPortalSettingChanged(QString, QString, QDBusVariant)));
  }
}

// Any value other than 1 or 2, including 0, counts as no preference.
ColorSchemePreference DesktopAppearance::fromPortalValue(unsigned value) {
  if (value == 1) return ColorSchemePreference::dark;
  if (value == 2) return ColorSchemePreference::light;
  return ColorSchemePreference::noPreference;
}

ColorSchemePreference DesktopAppearance::fromGtkSettings(const QString& ini) {
  // The first matching line wins, and its value is compared in lower case:
  // "gtk-application-prefer-dark-theme = True" gives dark, and an unrecognised value gives no
  // preference.
  static const QRegularExpression prefer(
      QStringLiteral("^\\s*gtk-application-prefer-dark-theme\\s*=\\s*(\\S+)"),
      QRegularExpression::MultilineOption);
  const auto m = prefer.match(ini);
  if (!m.hasMatch()) return ColorSchemePreference::noPreference;
  const QString v = m.captured(1).toLower();
  if (v == QLatin1String("true") || v == QLatin1String("1")) return ColorSchemePreference::dark;
  if (v == QLatin1String("false") || v == QLatin1String("0")) return ColorSchemePreference::light;
  return ColorSchemePreference::noPreference;
}

ColorSchemePreference DesktopAppearance::colorScheme() {
  // portalAsked_ is set even when the read fails, so a missing portal costs one blocking call, not
  // one per query.
  if (!portalAsked_) {
    portalAsked_ = true;
    portal_ = readPortal();
  }
  // A portal answer of no preference still consults the fallbacks.
  if (portal_ && *portal_ != ColorSchemePreference::noPreference) return *portal_;
  return readFallbacks();
}

std::optional<ColorSchemePreference> DesktopAppearance::readPortal() {
  auto bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return std::nullopt;
  auto call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
  call << kNamespace << kKey;
  // Blocks the calling thread for at most kPortalTimeoutMs; an error reply, a timeout or an empty
  // reply all give nothing.
  const QDBusMessage reply = bus.call(call, QDBus::Block, kPortalTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    return std::nullopt;
  }
  bool ok = false;
  const unsigned value = unwrap(reply.arguments().first()).toUInt(&ok);
  if (!ok) return std::nullopt;
  return fromPortalValue(value);
}

ColorSchemePreference DesktopAppearance::readFallbacks() const {
  const QString gtkTheme = qEnvironmentVariable("GTK_THEME");
  // Only the ":dark" suffix is read, as in "Adwaita:dark"; any other GTK_THEME value goes on to
  // settings.ini.
  if (gtkTheme.endsWith(QLatin1String(":dark"), Qt::CaseInsensitive)) {
    return ColorSchemePreference::dark;
  }
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  QFile ini(QDir(config).filePath(QStringLiteral("gtk-3.0/settings.ini")));
  if (!ini.open(QIODevice::ReadOnly)) return ColorSchemePreference::noPreference;
  // At most 64 KiB of the settings file is read.
  return fromGtkSettings(QString::fromUtf8(ini.read(64 * 1024)));
}

void DesktopAppearance::onPortalSettingChanged(const QString& ns, const QString& key,
                                               const QDBusVariant& value) {
  if (ns != kNamespace || key != kKey) return;
  bool ok = false;
  const unsigned v = unwrap(value.variant()).toUInt(&ok);
  if (!ok) return;
  // Marks the portal as asked, so colorScheme uses this value instead of issuing its own Read.
  portalAsked_ = true;
  portal_ = fromPortalValue(v);
  Q_EMIT colorSchemeChanged();
}

}  // namespace platform
