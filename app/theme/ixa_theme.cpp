/*
 * Builds the light and dark themes as plain values, blends two of them, and turns a theme into
 * what Qt draws with: a widget palette, and fonts sized in pixels. The only thing kept between
 * calls is the result of loadAssets. It has to run before the fonts are used, because font() asks
 * for the family by name and Qt substitutes another when that is not registered.
 */
#include "theme/ixa_theme.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QResource>
#include <QScreen>

namespace {

// Blends each channel, alpha included, and rounds it: 24 to 255 at 0.5 is 139.5, so 140. t is not
// clamped.
QColor mix(const QColor& a, const QColor& b, double t) {
  const auto channel = [t](int from, int to) { return qRound(from + (to - from) * t); };
  return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()),
                channel(a.alpha(), b.alpha()));
}

}  // namespace

IxaTheme IxaTheme::lightTheme() {
  IxaTheme theme;
  theme.brightness = Brightness::light;
  theme.primary = QColor::fromRgba(0xFF2A9D5C);
  theme.onPrimary = Qt::white;
  theme.secondary = QColor::fromRgba(0xFF00E5FF);
  theme.onSecondary = Qt::black;
  theme.error = QColor::fromRgba(0xFFB00020);
  theme.onError = Qt::white;
  theme.surface = Qt::white;
  theme.onSurface = QColor::fromRgba(0xFF181A1C);
  theme.background = Qt::white;
  theme.onBackground = Qt::black;
  theme.screenBackground = Qt::white;
  return theme;
}

IxaTheme IxaTheme::darkTheme() {
  IxaTheme theme;
  theme.brightness = Brightness::dark;
  theme.primary = QColor::fromRgba(0xFF2A9D5C);
  theme.onPrimary = Qt::black;
  theme.secondary = QColor::fromRgba(0xFF00E5FF);
  theme.onSecondary = Qt::black;
  theme.error = QColor::fromRgba(0xFFCF6679);
  theme.onError = Qt::black;
  theme.surface = QColor::fromRgba(0xFF181A1C);
  theme.onSurface = Qt::white;
  theme.background = QColor::fromRgba(0xFF121212);
  theme.onBackground = Qt::white;
  theme.screenBackground = QColor::fromRgba(0xFF181A1C);
  return theme;
}

IxaTheme IxaTheme::lerp(const IxaTheme& a, const IxaTheme& b, double t) {
  // A colour role added to the class must be listed here too, or blended themes carry it as an
  // invalid colour.
  static constexpr QColor IxaTheme::*kColourRoles[] = {
      &IxaTheme::primary,    &IxaTheme::onPrimary,    &IxaTheme::secondary, &IxaTheme::onSecondary,
      &IxaTheme::error,      &IxaTheme::onError,      &IxaTheme::surface,   &IxaTheme::onSurface,
      &IxaTheme::background, &IxaTheme::onBackground, &IxaTheme::screenBackground};
  IxaTheme theme;
  // Brightness has no middle value, so it flips halfway: at exactly 0.5 it is already b's.
  theme.brightness = t < 0.5 ? a.brightness : b.brightness;
  for (QColor IxaTheme::*role : kColourRoles) theme.*role = mix(a.*role, b.*role, t);
  return theme;
}

QPalette IxaTheme::palette() const {
  QPalette palette;
  // Without a colour group, setColor fills active, inactive and disabled alike.
  palette.setColor(QPalette::Window, screenBackground);
  palette.setColor(QPalette::WindowText, onSurface);
  palette.setColor(QPalette::Base, surface);
  palette.setColor(QPalette::AlternateBase, background);
  palette.setColor(QPalette::Text, onSurface);
  palette.setColor(QPalette::Button, surface);
  palette.setColor(QPalette::ButtonText, onSurface);
  palette.setColor(QPalette::BrightText, onBackground);
  palette.setColor(QPalette::Highlight, primary);
  palette.setColor(QPalette::HighlightedText, onPrimary);
  palette.setColor(QPalette::Link, primary);
  palette.setColor(QPalette::ToolTipBase, surface);
  palette.setColor(QPalette::ToolTipText, onSurface);
  // In the light theme red goes from 255 towards 24, 255 - 231 * 0.6 = 116.4, giving 116: a grey
  // between ground and text.
  palette.setColor(QPalette::PlaceholderText, mix(surface, onSurface, 0.6));
  return palette;
}

// Kept outside the namespace above, because Q_INIT_RESOURCE declares a global function that would
// be looked up in the wrong scope there.
static void initAssetResources() { Q_INIT_RESOURCE(assets); }

bool IxaTheme::loadAssets() {
  // Runs on the first call only; later calls return the same answer, a failure included.
  static const bool loaded = [] {
    initAssetResources();
    bool all = true;
    for (const char* file : {"PlusJakartaSans_400Regular", "PlusJakartaSans_500Medium",
                             "PlusJakartaSans_600SemiBold", "PlusJakartaSans_700Bold",
                             "PlusJakartaSans_800ExtraBold"}) {
      const QString path = QStringLiteral(":/fonts/%1.ttf").arg(QLatin1String(file));
      // Read in place where the module keeps it, never unloaded: the font database holds what it is
      // given for the whole process, and a copy would double every font in memory.
      const QResource font(path);
      // A compressed resource's data() is not the font's own bytes, so such a file is loaded
      // through its path instead.
      const bool inPlace = font.isValid() && font.compressionAlgorithm() == QResource::NoCompression;
      const int id = inPlace ? QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
                                   reinterpret_cast<const char*>(font.data()), qsizetype(font.size())))
                             : QFontDatabase::addApplicationFont(path);
      // One failed file does not end the loop, so the other weights are still registered.
      all = id >= 0 && all;
    }
    return all;
  }();
  return loaded;
}

QFont IxaTheme::font(double size, int weight, double letterSpacing) {
  QFont font(fontFamily());
  // Qt turns points into pixels with the screen's logical DPI; undo that so `size` is in pixels.
  const QScreen* screen = QGuiApplication::primaryScreen();
  // At 96 DPI a size of 16 becomes 12 points, which Qt turns back into 16 pixels.
  const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
  font.setPointSizeF(size * 72.0 / dpi);
  font.setWeight(QFont::Weight(weight));
  font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
  return font;
}
