/*
 * Reports the scheme a test stored, starting at noPreference; set stores a new one and emits
 * colorSchemeChanged every time, even when the scheme is unchanged.
 */
#pragma once

#include "platform/appearance/system_appearance.h"

namespace platform {

// A desktop whose preference tests set.
class FakeSystemAppearance : public SystemAppearance {
  Q_OBJECT
 public:
  using SystemAppearance::SystemAppearance;
  ColorSchemePreference colorScheme() override { return scheme_; }
  void set(ColorSchemePreference scheme) {
    scheme_ = scheme;
    Q_EMIT colorSchemeChanged();
  }

 private:
  ColorSchemePreference scheme_ = ColorSchemePreference::noPreference;
};

}  // namespace platform
