#pragma once
// The small set of line icons the shell's views draw, painted from vector paths in any colour.
#include <QColor>
#include <QIcon>
#include <QPixmap>

enum class IxaIcon {
  bolt,
  update,
  person,
  lock,
  visibility,
  visibilityOff,
  error,
  login,
  logout,
  business,
  verified,
  store,
  check,
  close,
  download,
  cancel,
  refresh,
  newReleases,
  checkCircle,
  pictureInPicture,
  lightMode,
  darkMode,
  volumeUp,
  volumeOff,
  groups,
  chat,
  folder,
  insights,
  history,
  arrowBack,
  chevronRight,
  robot,
  stage,
  trendingUp,
  coin,
};

class IxaIcons {
 public:
  // The icon's path on the 24 × 24 grid, for icon families that share it.
  static const char* path(IxaIcon icon);
  // A square image of `size` logical pixels, sharp at the given device pixel ratio. `tight` drops
  // the grid's outer margin, for places that cap the icon's box (line edit actions).
  static QPixmap pixmap(IxaIcon icon, const QColor& color, int size, qreal devicePixelRatio = 2.0, bool tight = false);
  // The same for a path on the 24 × 24 grid that is not in the set (a view family's own icons).
  static QPixmap pathPixmap(const char* path, const QColor& color, int size, qreal devicePixelRatio = 2.0, bool tight = false);
  static QIcon icon(IxaIcon icon, const QColor& color, int size = 24, bool tight = false);
};
