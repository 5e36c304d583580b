#pragma once
// The application's two themes. Each getter builds a fresh value, so a caller may change its copy.
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class IxaTheme {
 public:
  enum class Brightness { light, dark };

  Brightness brightness = Brightness::light;
  QColor primary;
  QColor onPrimary;
  QColor secondary;
  QColor onSecondary;
  QColor error;
  QColor onError;
  QColor surface;
  QColor onSurface;
  QColor background;
  QColor onBackground;
  QColor screenBackground;

  static IxaTheme lightTheme();
  static IxaTheme darkTheme();

  // The theme part way from a to b (t in 0..1); the theme change animates through it.
  static IxaTheme lerp(const IxaTheme& a, const IxaTheme& b, double t);

  // The widget palette that carries this theme's roles to every view under the root.
  QPalette palette() const;

  static QString fontFamily() { return QStringLiteral("Plus Jakarta Sans"); }
  // Registers the compiled-in assets (they live in a static library, so nothing pulls them in by
  // itself) and the bundled font files, once; false when a font could not be loaded.
  static bool loadAssets();
  // A font of the theme's family whose em size is `size` logical pixels (the design's unit), with
  // its letter spacing in logical pixels.
  static QFont font(double size, int weight, double letterSpacing = 0);

  bool operator==(const IxaTheme&) const = default;
};
