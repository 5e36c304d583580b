/*
 * Turns a panel symbol into a pixmap in two steps: a switch picks the vector path text, then
 * IxaIcons paints it in the requested colour and pixel ratio. Some shapes are borrowed from the
 * IxaIcons set and the others are literals held here. Several symbols share one drawing, so
 * changing a path can alter more than one of them. No pixmap is kept here between calls.
 */
#include "widgets/panel/panel_icons.h"

#include "widgets/common/ixa_icons.h"

#include <QtMath>

namespace {

// The literals use SVG path syntax: capital letters take absolute coordinates, small ones are
// relative, and z returns to the start of the current subpath. Neighbouring string pieces are
// joined by the compiler with nothing in between, so a space or minus sign at a break may be the
// only separator between two numbers. The switch has no default, which lets a compiler warn when a
// new symbol has no case.
const char* pathFor(PanelIcon icon) {
  switch (icon) {
    case PanelIcon::question:
      return "M11 18h2v-2h-2v2zm1-16C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm0 18c-4.41 0-8-3.59"
             "-8-8s3.59-8 8-8 8 3.59 8 8-3.59 8-8 8zm0-14c-2.21 0-4 1.79-4 4h2c0-1.1.9-2 2-2s2 .9 2 2c0 2-3 1.75-3 5h2"
             "c0-2.25 3-2.5 3-5 0-2.21-1.79-4-4-4z";
    // Runs from (7,2) down to (7,13), right to (10,13), down to (10,22), up to (17,10), left to
    // (13,10) and up to (17,2) before closing.
    case PanelIcon::bolt: return "M7 2v11h3v9l7-12h-4l4-8z";
    // Two names for one shape, taken from the shared icon set so that both follow any change made
    // there.
    case PanelIcon::groups:
    case PanelIcon::people: return IxaIcons::path(IxaIcon::groups);
    case PanelIcon::arrowDown: return "M7.41 8.59L12 13.17l4.59-4.58L18 10l-6 6-6-6 1.41-1.41z";
    case PanelIcon::bellRinging:
      // The leading space of the last piece matters. Without it, 3.77 and 3.54 would join and read
      // as 3.773 and .54, which still makes six numbers for the curve and so bends it without any
      // parse error.
      return "M12 22c1.1 0 2-.9 2-2h-4c0 1.1.89 2 2 2zm6-6v-5c0-3.07-1.64-5.64-4.5-6.32V4c0-.83-.67-1.5-1.5-1.5s-1.5.67"
             "-1.5 1.5v.68C7.63 5.36 6 7.92 6 11v5l-2 2v1h16v-1l-2-2zM7.58 4.08L6.15 2.65C3.75 4.48 2.17 7.3 2.03 10.5"
             "h2c.15-2.65 1.51-4.97 3.55-6.42zm12.39 6.42h2c-.15-3.2-1.73-6.02-4.12-7.85l-1.42 1.43c2.02 1.45 3.39 3.77"
             " 3.54 6.42z";
    // Four tiles with gaps of 2 units. The left column spans y 3 to 13 and 15 to 21, the right one
    // 3 to 9 and 11 to 21. Each small m counts from the start of the tile before it.
    case PanelIcon::dashboard: return "M3 13h8V3H3v10zm0 8h8v-6H3v6zm10 0h8V11h-8v10zm0-18v6h8V3h-8z";
    case PanelIcon::close:
      // Coordinate pairs that follow an L without a new letter are further straight lines, so one
      // L draws the rest of the cross.
      return "M19 6.41L17.59 5 12 10.59 6.41 5 5 6.41 10.59 12 5 17.59 6.41 19 12 13.41 17.59 19 19 17.59 13.41 12z";
    case PanelIcon::wallet:
      return "M21 18v1c0 1.1-.9 2-2 2H5c-1.11 0-2-.9-2-2V5c0-1.1.89-2 2-2h14c1.1 0 2 .9 2 2v1h-9c-1.11 0-2 .9-2 2v8c0"
             " 1.1.89 2 2 2h9zm-9-2h10V8H12v8zm4-2.5c-.83 0-1.5-.67-1.5-1.5s.67-1.5 1.5-1.5 1.5.67 1.5 1.5-.67 1.5-1.5"
             " 1.5z";
    case PanelIcon::trendingUp: return "M16 6l2.29 2.29-4.88 4.88-4-4L2 16.59 3.41 18l6-6 4 4 6.3-6.29L22 12V6z";
    case PanelIcon::sparkles:
      return "M19 9l1.25-2.75L23 5l-2.75-1.25L19 1l-1.25 2.75L15 5l2.75 1.25L19 9zm-7.5.5L9 4 6.5 9.5 1 12l5.5 2.5L9"
             " 20l2.5-5.5L17 12l-5.5-2.5zM19 15l-1.25 2.75L15 19l2.75 1.25L19 23l1.25-2.75L23 19l-2.75-1.25L19 15z";
    case PanelIcon::insights:
    case PanelIcon::barChart: return IxaIcons::path(IxaIcon::insights);
    case PanelIcon::receipt:
    case PanelIcon::receiptLong:
      // The first three subpaths are the text bars, starting at y 17, 13 and 9 because each
      // relative move goes up 4 from the previous start. The zigzag outline follows.
      return "M18 17H6v-2h12v2zm0-4H6v-2h12v2zm0-4H6V7h12v2zM3 22l1.5-1.5L6 22l1.5-1.5L9 22l1.5-1.5L12 22l1.5-1.5L15"
             " 22l1.5-1.5L18 22l1.5-1.5L21 22V2l-1.5 1.5L18 2l-1.5 1.5L15 2l-1.5 1.5L12 2l-1.5 1.5L9 2 7.5 3.5 6 2 4.5"
             " 3.5 3 2v20z";
    case PanelIcon::verified:
    case PanelIcon::verifiedUser:
      return "M12 1L3 5v6c0 5.55 3.84 10.74 9 12 5.16-1.26 9-6.45 9-12V5l-9-4zm-2 16l-4-4 1.41-1.41L10 14.17l6.59-6.59"
             "L18 9l-8 8z";
    case PanelIcon::personCheck:
      return "M9 12c2.21 0 4-1.79 4-4s-1.79-4-4-4-4 1.79-4 4 1.79 4 4 4zm0 2c-2.67 0-8 1.34-8 4v2h16v-2c0-2.66-5.33-4"
             "-8-4zm7.5-2.5l1.41-1.41 1.59 1.58 3.59-3.58L24.5 8l-5 5-3-3z";
    case PanelIcon::personAdd:
      return "M15 12c2.21 0 4-1.79 4-4s-1.79-4-4-4-4 1.79-4 4 1.79 4 4 4zm-9-2V7H4v3H1v2h3v3h2v-3h3v-2H6zm9 4c-2.67 0"
             "-8 1.34-8 4v2h16v-2c0-2.66-5.33-4-8-4z";
    case PanelIcon::pointOfSale:
      return "M17 2H7c-1.1 0-2 .9-2 2v2c0 1.1.9 2 2 2h10c1.1 0 2-.9 2-2V4c0-1.1-.9-2-2-2zm0 4H7V4h10v2zm3 16H4c-1.1 0"
             "-2-.9-2-2v-1h20v1c0 1.1-.9 2-2 2zm-1.47-11.81C18.21 9.47 17.49 9 16.7 9H7.3c-.79 0-1.51.47-1.83 1.19L2"
             " 18h20l-3.47-7.81zM9.5 16h-1c-.28 0-.5-.22-.5-.5s.22-.5.5-.5h1c.28 0 .5.22.5.5s-.22.5-.5.5zm3 0h-1c-.28"
             " 0-.5-.22-.5-.5s.22-.5.5-.5h1c.28 0 .5.22.5.5s-.22.5-.5.5zm3 0h-1c-.28 0-.5-.22-.5-.5s.22-.5.5-.5h1c.28"
             " 0 .5.22.5.5s-.22.5-.5.5z";
    case PanelIcon::editNote:
      return "M3 10h11v2H3v-2zm0-2h11V6H3v2zm0 8h7v-2H3v2zm15.01-3.13l.71-.71c.39-.39 1.02-.39 1.41 0l.71.71c.39.39.39"
             " 1.02 0 1.41l-.71.71-2.12-2.12zm-.71.71l-5.3 5.3V21h2.12l5.3-5.3-2.12-2.12z";
    case PanelIcon::eye:
      return "M12 4.5C7 4.5 2.73 7.61 1 12c1.73 4.39 6 7.5 11 7.5s9.27-3.11 11-7.5c-1.73-4.39-6-7.5-11-7.5zM12 17c-2.76"
             " 0-5-2.24-5-5s2.24-5 5-5 5 2.24 5 5-2.24 5-5 5zm0-8c-1.66 0-3 1.34-3 3s1.34 3 3 3 3-1.34 3-3-1.34-3-3-3z";
    case PanelIcon::list:
      // Three squares of 2 units at x 3 and three bars from x 7 to 21 share the rows y 7 to 9, 11
      // to 13 and 15 to 17. Moving a row means changing both its square and its bar.
      return "M3 13h2v-2H3v2zm0 4h2v-2H3v2zm0-8h2V7H3v2zm4 4h14v-2H7v2zm0 4h14v-2H7v2zM7 7v2h14V7H7z";
    // The first bar ends at x 15 and the other two at 21. After the second closes at (3,6), the
    // move of 0 and 7 starts the third at (3,13).
    case PanelIcon::notes: return "M3 18h12v-2H3v2zM3 6v2h18V6H3zm0 7h18v-2H3v2z";
    case PanelIcon::mic:
      return "M12 14c1.66 0 2.99-1.34 2.99-3L15 5c0-1.66-1.34-3-3-3S9 3.34 9 5v6c0 1.66 1.34 3 3 3zm5.3-3c0 3-2.54 5.1"
             "-5.3 5.1S6.7 14 6.7 11H5c0 3.41 2.72 6.23 6 6.72V21h2v-3.28c3.28-.48 6-3.3 6-6.72h-1.7z";
    case PanelIcon::calendar:
      return "M20 3h-1V1h-2v2H7V1H5v2H4c-1.1 0-2 .9-2 2v16c0 1.1.9 2 2 2h16c1.1 0 2-.9 2-2V5c0-1.1-.9-2-2-2zm0 18H4V8h16"
             "v13z";
    // Both symbols show the same cup, so the two cannot be told apart by shape.
    case PanelIcon::award:
    case PanelIcon::trophy:
      return "M19 5h-2V3H7v2H5c-1.1 0-2 .9-2 2v1c0 2.55 1.92 4.63 4.39 4.94.63 1.5 1.98 2.63 3.61 2.96V19H7v2h10v-2h-4"
             "v-3.1c1.63-.33 2.98-1.46 3.61-2.96C19.08 12.63 21 10.55 21 8V7c0-1.1-.9-2-2-2zM5 8V7h2v3.82C5.84 10.4 5"
             " 9.3 5 8zm14 0c0 1.3-.84 2.4-2 2.82V7h2v1z";
    case PanelIcon::pieChart:
      // After the left half closes at (11,2), the move of 2.03 starts the upper right slice at x
      // 13.03. That leaves the gap between the halves.
      return "M11 2v20c-5.07-.5-9-4.79-9-10s3.93-9.5 9-10zm2.03 0v8.99H22c-.47-4.74-4.24-8.52-8.97-8.99zm0 11.01V22c4.74"
             "-.47 8.5-4.25 8.97-8.99h-8.97z";
    case PanelIcon::clock:
      return "M11.99 2C6.47 2 2 6.48 2 12s4.47 10 9.99 10C17.52 22 22 17.52 22 12S17.52 2 11.99 2zM12 20c-4.42 0-8-3.58"
             "-8-8s3.58-8 8-8 8 3.58 8 8-3.58 8-8 8zm.5-13H11v6l5.25 3.15.75-1.23-4.5-2.67z";
    case PanelIcon::qrCode:
      // In each large square the inner outline runs the opposite way round to the outer one, so it
      // stays a hole under either fill rule. The first goes from 3 to 11 with a hole from 5 to 9.
      return "M3 11h8V3H3v8zm2-6h4v4H5V5zM3 21h8v-8H3v8zm2-6h4v4H5v-4zM13 3v8h8V3h-8zm6 6h-4V5h4v4zm0 10h2v2h-2zm-6"
             "-6h2v2h-2zm2 2h2v2h-2zm-2 2h2v2h-2zm2 2h2v2h-2zm2-2h2v2h-2zm0-4h2v2h-2zm2 2h2v2h-2z";
    case PanelIcon::phone:
      return "M17 1.01L7 1c-1.1 0-2 .9-2 2v18c0 1.1.9 2 2 2h10c1.1 0 2-.9 2-2V3c0-1.1-.9-1.99-2-1.99zM17 19H7V5h10v14z";
    case PanelIcon::payments:
      return "M19 14V6c0-1.1-.9-2-2-2H3c-1.1 0-2 .9-2 2v8c0 1.1.9 2 2 2h14c1.1 0 2-.9 2-2zm-9-1c-1.66 0-3-1.34-3-3s1.34"
             "-3 3-3 3 1.34 3 3-1.34 3-3 3zm13-6v11c0 1.1-.9 2-2 2H4v-2h17V7h2z";
    case PanelIcon::inventory:
      return "M20 2H4c-1 0-2 .9-2 2v3.01c0 .72.43 1.34 1 1.69V20c0 1.1 1.1 2 2 2h14c.9 0 2-.9 2-2V8.7c.57-.35 1-.97 1"
             "-1.69V4c0-1.1-1-2-2-2zm-5 12H9v-2h6v2zm5-7H4V4h16v3z";
    case PanelIcon::moneyOff:
      return "M12.5 6.9c1.78 0 2.44.85 2.5 2.1h2.21c-.07-1.72-1.12-3.3-3.21-3.81V3h-3v2.16c-.53.12-1.03.3-1.48.54l1.47"
             " 1.47c.41-.17.91-.27 1.51-.27zM5.33 4.06L4.06 5.33 7.5 8.77c0 2.08 1.56 3.21 3.91 3.91l3.51 3.51c-.34.48"
             "-1.05.91-2.42.91-2.06 0-2.87-.92-2.98-2.1h-2.2c.12 2.19 1.76 3.42 3.68 3.83V21h3v-2.15c.96-.18 1.82-.55"
             " 2.45-1.12l2.22 2.22 1.27-1.27L5.33 4.06z";
    case PanelIcon::copy:
      return "M16 1H4c-1.1 0-2 .9-2 2v14h2V3h12V1zm3 4H8c-1.1 0-2 .9-2 2v14c0 1.1.9 2 2 2h11c1.1 0 2-.9 2-2V7c0-1.1-.9"
             "-2-2-2zm0 16H8V7h11v14z";
    case PanelIcon::lockOpen:
      return "M12 17c1.1 0 2-.9 2-2s-.9-2-2-2-2 .9-2 2 .9 2 2 2zm6-9h-1V6c0-2.76-2.24-5-5-5S7 3.24 7 6h1.9c0-1.71 1.39"
             "-3.1 3.1-3.1 1.71 0 3.1 1.39 3.1 3.1v2H6c-1.1 0-2 .9-2 2v10c0 1.1.9 2 2 2h12c1.1 0 2-.9 2-2V10c0-1.1-.9-2"
             "-2-2zm0 12H6V10h12v10z";
    case PanelIcon::lockClock:
      return "M14.5 14.2l2.9 1.7-.8 1.3L13 15v-5h1.5v4.2zM22 14c0 4.41-3.59 8-8 8-2.02 0-3.86-.76-5.27-2H4c-1.15 0-2"
             "-.85-2-2V9c0-1.12.89-1.96 2-2v-.5C4 4.01 6.01 2 8.5 2c2.34 0 4.24 1.79 4.46 4.08.34-.05.69-.08 1.04-.08"
             " 4.41 0 8 3.59 8 8zM6 7h5.7c-.32-1.43-1.59-2.5-3.2-2.5C6.67 4.5 6 5.67 6 7zm14 7c0-3.31-2.69-6-6-6s-6 2.69"
             "-6 6 2.69 6 6 6 6-2.69 6-6z";
    case PanelIcon::briefcase:
      return "M20 6h-4V4c0-1.11-.89-2-2-2h-4c-1.11 0-2 .89-2 2v2H4c-1.11 0-1.99.89-1.99 2L2 19c0 1.11.89 2 2 2h16c1.11"
             " 0 2-.89 2-2V8c0-1.11-.89-2-2-2zm-6 0h-4V4h4v2z";
    // The second mark is the first one moved 8 units to the right.
    case PanelIcon::quote: return "M6 17h3l2-4V7H5v6h3zm8 0h3l2-4V7h-6v6h3z";
  }
  // Reached only by a value outside the enumerators. It keeps the function returning a valid,
  // empty string.
  return "";
}

}  // namespace

QPixmap PanelIcons::pixmap(PanelIcon icon, const QColor& color, double size, qreal devicePixelRatio) {
  // A fractional size is rounded up and held to at least 1, so 12.2 asks for 13, and zero or a
  // negative size asks for 1.
  return IxaIcons::pathPixmap(pathFor(icon), color, qMax(1, qCeil(size)), devicePixelRatio);
}
