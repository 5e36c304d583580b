/*
 * Turns vector path strings into pixmaps and icons of a requested colour and size. An icon value
 * is looked up as SVG path data, the data is wrapped in a one-path SVG document, and QSvgRenderer
 * paints that onto a transparent square. Both the pixmap and the icon calls end in pathPixmap(),
 * which asks the application-wide QPixmapCache before it draws and stores what it drew. Callers
 * with path data of their own enter at that same point. Whatever changes the picture has to be
 * part of the cache key, or one look would be served for another.
 */
#include "widgets/common/ixa_icons.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QThread>
#include <QtMath>

namespace {

// Paths on a 24 × 24 grid (the open Material icon set, Apache 2.0).
const char* pathFor(IxaIcon icon) {
  // There is no default branch, so a compiler that warns about unhandled enumerators can point at
  // an icon added without a path.
  switch (icon) {
    case IxaIcon::bolt:
      return "M7 2v11h3v9l7-12h-4l4-8z";
    case IxaIcon::update:
      return "M21 10.12h-6.78l2.74-2.82c-2.73-2.7-7.15-2.8-9.88-.1-2.73 2.71-2.73 7.08 0 9.79s7.15 2.71 9.88 0"
             "C18.32 15.65 19 14.08 19 12.1h2c0 1.98-.88 4.55-2.64 6.29-3.51 3.48-9.21 3.48-12.72 0-3.5-3.47-3.53"
             "-9.11-.02-12.58s9.14-3.47 12.65 0L21 3v7.12zM12.5 8v4.25l3.5 2.08-.72 1.21L11 13V8h1.5z";
    case IxaIcon::person:
      return "M12 12c2.21 0 4-1.79 4-4s-1.79-4-4-4-4 1.79-4 4 1.79 4 4 4zm0 2c-2.67 0-8 1.34-8 4v2h16v-2"
             "c0-2.66-5.33-4-8-4z";
    case IxaIcon::lock:
      // Adjacent literals join with nothing between them, so a piece that begins with a bare
      // number needs its leading space: without it "-3.1" and "3.1" would read as -3.13 and .1.
      return "M18 8h-1V6c0-2.76-2.24-5-5-5S7 3.24 7 6v2H6c-1.1 0-2 .9-2 2v10c0 1.1.9 2 2 2h12c1.1 0 2-.9 2-2"
             "V10c0-1.1-.9-2-2-2zm-6 9c-1.1 0-2-.9-2-2s.9-2 2-2 2 .9 2 2-.9 2-2 2zm3.1-9H8.9V6c0-1.71 1.39-3.1"
             " 3.1-3.1 1.71 0 3.1 1.39 3.1 3.1v2z";
    case IxaIcon::visibility:
      // SVG's default nonzero fill adds up the directions of the outlines around a point. The
      // eye's outline runs one way (1), the ring inside it the other way (0, a hole), and the
      // pupil the first way again (1, filled). Reversing a subpath would fill a hole or open one.
      return "M12 4.5C7 4.5 2.73 7.61 1 12c1.73 4.39 6 7.5 11 7.5s9.27-3.11 11-7.5c-1.73-4.39-6-7.5-11-7.5z"
             "M12 17c-2.76 0-5-2.24-5-5s2.24-5 5-5 5 2.24 5 5-2.24 5-5 5zm0-8c-1.66 0-3 1.34-3 3s1.34 3 3 3"
             " 3-1.34 3-3-1.34-3-3-3z";
    case IxaIcon::visibilityOff:
      return "M12 7c2.76 0 5 2.24 5 5 0 .65-.13 1.26-.36 1.83l2.92 2.92c1.51-1.26 2.7-2.89 3.43-4.75-1.73-4.39"
             "-6-7.5-11-7.5-1.4 0-2.74.25-3.98.7l2.16 2.16C10.74 7.13 11.35 7 12 7zM2 4.27l2.28 2.28.46.46"
             "C3.08 8.3 1.78 10.02 1 12c1.73 4.39 6 7.5 11 7.5 1.55 0 3.03-.3 4.38-.84l.42.42L19.73 22 21 20.73"
             " 3.27 3 2 4.27zM7.53 9.8l1.55 1.55c-.05.21-.08.43-.08.65 0 1.66 1.34 3 3 3 .22 0 .44-.03.65-.08"
             "l1.55 1.55c-.67.33-1.41.53-2.2.53-2.76 0-5-2.24-5-5 0-.79.2-1.53.53-2.2zm4.31-.78l3.15 3.15.02-.16"
             "c0-1.66-1.34-3-3-3l-.17.01z";
    case IxaIcon::error:
      return "M11 15h2v2h-2zm0-8h2v6h-2zm.99-5C6.47 2 2 6.48 2 12s4.47 10 9.99 10C17.52 22 22 17.52 22 12"
             "S17.52 2 11.99 2zM12 20c-4.42 0-8-3.58-8-8s3.58-8 8-8 8 3.58 8 8-3.58 8-8 8z";
    case IxaIcon::login:
      return "M11 7L9.6 8.4l2.6 2.6H2v2h10.2l-2.6 2.6L11 17l5-5-5-5zm9 12h-8v2h8c1.1 0 2-.9 2-2V5c0-1.1-.9-2"
             "-2-2h-8v2h8v14z";
    case IxaIcon::logout:
      return "M17 7l-1.41 1.41L18.17 11H8v2h10.17l-2.58 2.58L17 17l5-5zM4 5h8V3H4c-1.1 0-2 .9-2 2v14c0 1.1"
             ".9 2 2 2h8v-2H4V5z";
    case IxaIcon::business:
      return "M12 7V3H2v18h20V7H12zM6 19H4v-2h2v2zm0-4H4v-2h2v2zm0-4H4V9h2v2zm0-4H4V5h2v2zm4 12H8v-2h2v2z"
             "m0-4H8v-2h2v2zm0-4H8V9h2v2zm0-4H8V5h2v2zm10 12h-8v-2h2v-2h-2v-2h2v-2h-2V9h8v10zm-2-8h-2v2h2v-2z"
             "m0 4h-2v2h2v-2z";
    case IxaIcon::verified:
      return "M23 12l-2.44-2.79.34-3.69-3.61-.82-1.89-3.2L12 2.96 8.6 1.5 6.71 4.69 3.1 5.5l.34 3.7L1 12l2.44"
             " 2.79-.34 3.7 3.61.82L8.6 22.5l3.4-1.47 3.4 1.46 1.89-3.19 3.61-.82-.34-3.69L23 12zm-12.91 4.72"
             "l-3.8-3.81 1.48-1.48 2.32 2.33 5.85-5.87 1.48 1.48-7.33 7.35z";
    case IxaIcon::store:
      return "M20 4H4v2h16V4zm1 10v-2l-1-5H4l-1 5v2h1v6h10v-6h4v6h2v-6h1zm-9 4H6v-4h6v4z";
    case IxaIcon::check:
      return "M9 16.17L4.83 12l-1.42 1.41L9 19 21 7l-1.41-1.41z";
    case IxaIcon::close:
      return "M19 6.41L17.59 5 12 10.59 6.41 5 5 6.41 10.59 12 5 17.59 6.41 19 12 13.41 17.59 19 19 17.59"
             " 13.41 12z";
    case IxaIcon::download:
      return "M19 9h-4V3H9v6H5l7 7 7-7zM5 18v2h14v-2H5z";
    case IxaIcon::cancel:
      return "M12 2C6.47 2 2 6.47 2 12s4.47 10 10 10 10-4.47 10-10S17.53 2 12 2zm5 13.59L15.59 17 12 13.41 8.41 17"
             " 7 15.59 10.59 12 7 8.41 8.41 7 12 10.59 15.59 7 17 8.41 13.41 12 17 15.59z";
    case IxaIcon::refresh:
      return "M17.65 6.35C16.2 4.9 14.21 4 12 4c-4.42 0-7.99 3.58-7.99 8s3.57 8 7.99 8c3.73 0 6.84-2.55 7.73-6"
             "h-2.08c-.82 2.33-3.04 4-5.65 4-3.31 0-6-2.69-6-6s2.69-6 6-6c1.66 0 3.14.69 4.22 1.78L13 11h7V4l-2.35 2.35z";
    case IxaIcon::newReleases:
      return "M23 12l-2.44-2.78.34-3.68-3.61-.82-1.89-3.18L12 3 8.6 1.54 6.71 4.72l-3.61.81.34 3.68L1 12l2.44 2.78"
             "-.34 3.69 3.61.82 1.89 3.18L12 21l3.4 1.46 1.89-3.18 3.61-.82-.34-3.68L23 12zm-10 5h-2v-2h2v2zm0-4h-2V7h2v4z";
    case IxaIcon::checkCircle:
      return "M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm-2 15l-5-5 1.41-1.41L10 14.17"
             "l7.59-7.59L19 8l-9 9z";
    // A relative "m" after "z" counts from the start of the subpath just closed: 19,11 plus 4,8
    // puts the frame's start at 23,19. Moving or dropping a subpath therefore shifts the ones that
    // follow it by relative moves.
    case IxaIcon::pictureInPicture:
      return "M19 11h-8v6h8v-6zm4 8V4.98C23 3.88 22.1 3 21 3H3c-1.1 0-2 .88-2 1.98V19c0 1.1.9 2 2 2h18c1.1 0 2-.9 2-2z"
             "m-2 .02H3V4.97h18v14.05z";
    case IxaIcon::lightMode:
      return "M12 7c-2.76 0-5 2.24-5 5s2.24 5 5 5 5-2.24 5-5-2.24-5-5-5zM2 13h2c.55 0 1-.45 1-1s-.45-1-1-1H2c-.55 0-1"
             " .45-1 1s.45 1 1 1zm18 0h2c.55 0 1-.45 1-1s-.45-1-1-1h-2c-.55 0-1 .45-1 1s.45 1 1 1zM11 2v2c0 .55.45 1 1"
             " 1s1-.45 1-1V2c0-.55-.45-1-1-1s-1 .45-1 1zm0 18v2c0 .55.45 1 1 1s1-.45 1-1v-2c0-.55-.45-1-1-1s-1 .45-1 1z"
             "M5.99 4.58c-.39-.39-1.03-.39-1.41 0-.39.39-.39 1.03 0 1.41l1.06 1.06c.39.39 1.03.39 1.41 0s.39-1.03 0-1.41"
             "L5.99 4.58zm12.37 12.37c-.39-.39-1.03-.39-1.41 0-.39.39-.39 1.03 0 1.41l1.06 1.06c.39.39 1.03.39 1.41 0"
             " .39-.39.39-1.03 0-1.41l-1.06-1.06zm1.06-10.96c.39-.39.39-1.03 0-1.41-.39-.39-1.03-.39-1.41 0l-1.06 1.06"
             "c-.39.39-.39 1.03 0 1.41s1.03.39 1.41 0l1.06-1.06zM7.05 18.36c.39-.39.39-1.03 0-1.41-.39-.39-1.03-.39"
             "-1.41 0l-1.06 1.06c-.39.39-.39 1.03 0 1.41s1.03.39 1.41 0l1.06-1.06z";
    case IxaIcon::darkMode:
      return "M12 3c-4.97 0-9 4.03-9 9s4.03 9 9 9 9-4.03 9-9c0-.46-.04-.92-.1-1.36-.98 1.37-2.58 2.26-4.4 2.26-2.98 0"
             "-5.4-2.42-5.4-5.4 0-1.81.89-3.42 2.26-4.4-.44-.06-.9-.1-1.36-.1z";
    case IxaIcon::volumeUp:
      return "M3 9v6h4l5 5V4L7 9H3zm13.5 3c0-1.77-1.02-3.29-2.5-4.03v8.05c1.48-.73 2.5-2.25 2.5-4.02zM14 3.23v2.06"
             "c2.89.86 5 3.54 5 6.71s-2.11 5.85-5 6.71v2.06c4.01-.91 7-4.49 7-8.77s-2.99-7.86-7-8.77z";
    case IxaIcon::volumeOff:
      return "M16.5 12c0-1.77-1.02-3.29-2.5-4.03v2.21l2.45 2.45c.03-.2.05-.41.05-.63zm2.5 0c0 .94-.2 1.82-.54 2.64"
             "l1.51 1.51C20.63 14.91 21 13.5 21 12c0-4.28-2.99-7.86-7-8.77v2.06c2.89.86 5 3.54 5 6.71zM4.27 3L3 4.27"
             " 7.73 9H3v6h4l5 5v-6.73l4.25 4.25c-.67.52-1.42.93-2.25 1.18v2.06c1.38-.31 2.63-.95 3.69-1.81L19.73 21"
             " 21 19.73l-9-9L4.27 3zM12 4L9.91 6.09 12 8.18V4z";
    case IxaIcon::groups:
      return "M16 11c1.66 0 2.99-1.34 2.99-3S17.66 5 16 5c-1.66 0-3 1.34-3 3s1.34 3 3 3zm-8 0c1.66 0 2.99-1.34 2.99-3S9.66"
             " 5 8 5C6.34 5 5 6.34 5 8s1.34 3 3 3zm0 2c-2.33 0-7 1.17-7 3.5V19h14v-2.5c0-2.33-4.67-3.5-7-3.5zm8 0c-.29 0"
             "-.62.02-.97.05 1.16.84 1.97 1.97 1.97 3.45V19h6v-2.5c0-2.33-4.67-3.5-7-3.5z";
    case IxaIcon::chat:
      return "M20 2H4c-1.1 0-1.99.9-1.99 2L2 22l4-4h14c1.1 0 2-.9 2-2V4c0-1.1-.9-2-2-2zM6 9h12v2H6V9zm8 5H6v-2h8v2z"
             "m4-6H6V6h12v2z";
    case IxaIcon::folder:
      return "M10 4H4c-1.1 0-1.99.9-1.99 2L2 18c0 1.1.9 2 2 2h16c1.1 0 2-.9 2-2V8c0-1.1-.9-2-2-2h-8l-2-2z";
    case IxaIcon::insights:
      return "M5 9.2h3V19H5zM10.6 5h2.8v14h-2.8zm5.6 8H19v6h-2.8z";
    case IxaIcon::history:
      return "M13 3c-4.97 0-9 4.03-9 9H1l3.89 3.89.07.14L9 12H6c0-3.87 3.13-7 7-7s7 3.13 7 7-3.13 7-7 7c-1.93 0-3.68"
             "-.79-4.94-2.06l-1.42 1.42C8.27 19.99 10.51 21 13 21c4.97 0 9-4.03 9-9s-4.03-9-9-9zm-1 5v5l4.28 2.54.72"
             "-1.21-3.5-2.08V8H12z";
    case IxaIcon::arrowBack:
      return "M20 11H7.83l5.59-5.59L12 4l-8 8 8 8 1.41-1.41L7.83 13H20v-2z";
    case IxaIcon::chevronRight:
      return "M10 6L8.59 7.41 13.17 12l-4.58 4.59L10 18l6-6z";
    // The head is drawn clockwise and the eyes counter-clockwise, which is what leaves the eyes
    // open; drawn the same way round they would vanish into the head.
    case IxaIcon::robot:
      // A head with two eyes cut out, an antenna and two ears.
      return "M5 8h14v11H5zM8 11v3h2.5v-3zM13.5 11v3H16v-3zM11 4h2v4h-2zM10.5 2.5h3v2h-3zM2 11h3v5H2zM19 11h3v5h-3z";
    case IxaIcon::stage:
      return "M12 7c-2.76 0-5 2.24-5 5s2.24 5 5 5 5-2.24 5-5-2.24-5-5-5zm0-5C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48"
             " 10-10S17.52 2 12 2zm0 18c-4.42 0-8-3.58-8-8s3.58-8 8-8 8 3.58 8 8-3.58 8-8 8z";
    case IxaIcon::trendingUp:
      return "M16 6l2.29 2.29-4.88 4.88-4-4L2 16.59 3.41 18l6-6 4 4 6.3-6.29L22 12V6z";
    case IxaIcon::coin:
      return "M15 4c-4.42 0-8 3.58-8 8s3.58 8 8 8 8-3.58 8-8-3.58-8-8-8zm0 14c-3.31 0-6-2.69-6-6s2.69-6 6-6 6 2.69 6 6"
             "-2.69 6-6 6zM3 12c0-2.61 1.67-4.83 4-5.65V4.26C3.55 5.15 1 8.27 1 12s2.55 6.85 6 7.74v-2.09c-2.33-.82-4"
             "-3.04-4-5.65z";
  }
  // Reached only by a value that is none of the enumerators, such as a cast integer.
  return "";
}

}  // namespace

// The pointer is to a string literal, which lives as long as the program; the caller must not free
// it.
const char* IxaIcons::path(IxaIcon icon) { return pathFor(icon); }

// The cache is keyed by the path's text and not by the icon's value, so a caller passing the same
// path to pathPixmap() shares the entry.
QPixmap IxaIcons::pixmap(IxaIcon icon, const QColor& color, int size, qreal devicePixelRatio, bool tight) {
  return pathPixmap(pathFor(icon), color, size, devicePixelRatio, tight);
}

namespace {

// Draws afresh at each call and leaves caching to pathPixmap(). The path goes into a single-quoted
// attribute unescaped, so it must hold no single quote or markup character.
QPixmap drawnPixmap(const char* path, const QColor& color, int size, qreal devicePixelRatio, bool tight) {
  // The tight box stretches the 20 units from 2 to 22 over the whole image, which enlarges the
  // icon 1.2 times. What lies outside is cut: the visibility eye spans 1 to 23 and loses a unit on
  // either side.
  const QByteArray viewBox = tight ? QByteArrayLiteral("2 2 20 20") : QByteArrayLiteral("0 0 24 24");
  // HexRgb leaves out the alpha, so the opacity travels in its own attribute; an alpha of 128 out
  // of 255 becomes 0.502. QByteArray::number writes a decimal point in any locale, as SVG
  // requires.
  const QByteArray svg = QByteArrayLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='") + viewBox +
                         QByteArrayLiteral("'><path fill='") + color.name(QColor::HexRgb).toLatin1() +
                         QByteArrayLiteral("' fill-opacity='") + QByteArray::number(color.alphaF(), 'f', 3) +
                         QByteArrayLiteral("' d='") + path + QByteArrayLiteral("'/></svg>");
  // Rounded up so that a fractional size still gets whole pixels: 18 at a ratio of 1.25 is 22.5,
  // which gives 23.
  const int side = qCeil(size * devicePixelRatio);
  QPixmap image(side, side);
  // A new pixmap's content is undefined, so it has to be cleared before the icon is painted over
  // it.
  image.fill(Qt::transparent);
  QSvgRenderer renderer(svg);
  QPainter painter(&image);
  // The pixmap still has a ratio of 1 here, so the rectangle is in physical pixels. Were the ratio
  // set earlier, a 24 pixel icon at 2.0 would be drawn 48 logical units wide, 96 pixels on a 48
  // pixel image, and only its top left quarter would show.
  renderer.render(&painter, QRectF(0, 0, side, side));
  // The painter has to let go of the pixmap before the pixmap is altered and returned.
  painter.end();
  // From here on the image counts in logical pixels: 48 physical ones at a ratio of 2.0 are laid
  // out as 24.
  image.setDevicePixelRatio(devicePixelRatio);
  return image;
}

}  // namespace

QPixmap IxaIcons::pathPixmap(const char* path, const QColor& color, int size, qreal devicePixelRatio, bool tight) {
  // A panel repaints its icons at every tap: each look is drawn from its path once. The cache
  // serves the window's thread only.
  const bool cached =
      QCoreApplication::instance() != nullptr && QThread::currentThread() == QCoreApplication::instance()->thread();
  // All five arguments are in the key, the colour with its alpha. Opaque black at size 24, ratio
  // 2.0 and not tight ends in "|4278190080|24|2|0". A new parameter that affects the drawing must
  // be added here too.
  const QString key = QStringLiteral("ixa-icon|") + QLatin1String(path) + u'|' + QString::number(color.rgba()) + u'|' +
                      QString::number(size) + u'|' + QString::number(devicePixelRatio) + u'|' + QString::number(tight);
  QPixmap image;
  // The flag is tested first, so a call from another thread, or one made before the application
  // object exists, never reaches the cache and draws its own image.
  if (cached && QPixmapCache::find(key, &image)) return image;
  image = drawnPixmap(path, color, size, devicePixelRatio, tight);
  // The result of the insert can be ignored: an image the cache refuses or later drops is simply
  // drawn again at the next request.
  if (cached) QPixmapCache::insert(key, image);
  return image;
}

// Holds two renderings, for ratios 1 and 2, and QIcon picks between them for the screen it is
// painted on; the default size of 24 gives images of 24 and 48 pixels. No mode or state is named,
// so Qt derives the disabled look from these.
QIcon IxaIcons::icon(IxaIcon icon, const QColor& color, int size, bool tight) {
  QIcon result;
  result.addPixmap(pixmap(icon, color, size, 1.0, tight));
  result.addPixmap(pixmap(icon, color, size, 2.0, tight));
  return result;
}
