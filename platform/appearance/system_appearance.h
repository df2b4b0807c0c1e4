#pragma once

#include <QObject>

namespace platform {

// The desktop's stated light/dark preference, if it states one.
enum class ColorSchemePreference { noPreference, dark, light };

// The desktop's appearance. UI thread only.
class SystemAppearance : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  virtual ColorSchemePreference colorScheme() = 0;

 Q_SIGNALS:
  void colorSchemeChanged();
};

}  // namespace platform
