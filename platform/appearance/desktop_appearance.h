#pragma once

#include <QDBusVariant>
#include <optional>

#include "platform/appearance/system_appearance.h"

namespace platform {

// The preference as the desktop states it: the freedesktop settings portal's
// "org.freedesktop.appearance" "color-scheme" (followed while running), else
// a GTK_THEME ending in ":dark", else GTK 3's settings.ini.
class DesktopAppearance : public SystemAppearance {
  Q_OBJECT
 public:
  explicit DesktopAppearance(QObject* parent = nullptr);
  ColorSchemePreference colorScheme() override;

  // "color-scheme" of the portal: 1 dark, 2 light, anything else none.
  static ColorSchemePreference fromPortalValue(unsigned value);
  // The contents of a GTK 3 settings.ini.
  static ColorSchemePreference fromGtkSettings(const QString& ini);

 private Q_SLOTS:
  void onPortalSettingChanged(const QString& ns, const QString& key, const QDBusVariant& value);

 private:
  std::optional<ColorSchemePreference> readPortal();
  ColorSchemePreference readFallbacks() const;

  std::optional<ColorSchemePreference> portal_;
  bool portalAsked_ = false;
};

}  // namespace platform
