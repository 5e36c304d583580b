#include "widgets/common/ixa_icons.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QtMath>

namespace {

// Paths on a 24 × 24 grid (the open Material icon set, Apache 2.0).
const char* pathFor(IxaIcon icon) {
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
      return "M18 8h-1V6c0-2.76-2.24-5-5-5S7 3.24 7 6v2H6c-1.1 0-2 .9-2 2v10c0 1.1.9 2 2 2h12c1.1 0 2-.9 2-2"
             "V10c0-1.1-.9-2-2-2zm-6 9c-1.1 0-2-.9-2-2s.9-2 2-2 2 .9 2 2-.9 2-2 2zm3.1-9H8.9V6c0-1.71 1.39-3.1"
             " 3.1-3.1 1.71 0 3.1 1.39 3.1 3.1v2z";
    case IxaIcon::visibility:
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
  }
  return "";
}

}  // namespace

QPixmap IxaIcons::pixmap(IxaIcon icon, const QColor& color, int size, qreal devicePixelRatio, bool tight) {
  return pathPixmap(pathFor(icon), color, size, devicePixelRatio, tight);
}

QPixmap IxaIcons::pathPixmap(const char* path, const QColor& color, int size, qreal devicePixelRatio, bool tight) {
  const QByteArray viewBox = tight ? QByteArrayLiteral("2 2 20 20") : QByteArrayLiteral("0 0 24 24");
  const QByteArray svg = QByteArrayLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='") + viewBox +
                         QByteArrayLiteral("'><path fill='") + color.name(QColor::HexRgb).toLatin1() +
                         QByteArrayLiteral("' fill-opacity='") + QByteArray::number(color.alphaF(), 'f', 3) +
                         QByteArrayLiteral("' d='") + path + QByteArrayLiteral("'/></svg>");
  const int side = qCeil(size * devicePixelRatio);
  QPixmap image(side, side);
  image.fill(Qt::transparent);
  QSvgRenderer renderer(svg);
  QPainter painter(&image);
  renderer.render(&painter, QRectF(0, 0, side, side));
  painter.end();
  image.setDevicePixelRatio(devicePixelRatio);
  return image;
}

QIcon IxaIcons::icon(IxaIcon icon, const QColor& color, int size, bool tight) {
  QIcon result;
  result.addPixmap(pixmap(icon, color, size, 1.0, tight));
  result.addPixmap(pixmap(icon, color, size, 2.0, tight));
  return result;
}
