/*
 * Turns an icon name into a coloured pixmap. The name is first looked up as SVG path data, taken
 * from the shared IxaIcons set for the folder, chat and chevron and written out here for the rest,
 * and IxaIcons then draws that path in the requested colour and size. Nothing is cached in this
 * code, so a repeated request goes through the same two steps again.
 */
#include "widgets/export/export_icons.h"

#include "widgets/common/ixa_icons.h"

namespace {

// Paths on a 24 × 24 grid (the open Material icon set, Apache 2.0).
const char* pathFor(ExportIcon icon) {
  // A new ExportIcon needs its own case here. Without one it reaches the empty path after the
  // switch.
  switch (icon) {
    case ExportIcon::folder: return IxaIcons::path(IxaIcon::folder);
    case ExportIcon::document:
      return "M14 2H6c-1.1 0-1.99.9-1.99 2L4 20c0 1.1.89 2 1.99 2H18c1.1 0 2-.9 2-2V8l-6-6zm2 16H8v-2h8v2zm0-4H8v-2h8v2z"
             "m-3-5V3.5L18.5 9H13z";
    case ExportIcon::pdf:
      return "M20 2H8c-1.1 0-2 .9-2 2v12c0 1.1.9 2 2 2h12c1.1 0 2-.9 2-2V4c0-1.1-.9-2-2-2zm-8.5 7.5c0 .83-.67 1.5-1.5 1.5"
             "H9v2H7.5V7H10c.83 0 1.5.67 1.5 1.5v1zm5 2c0 .83-.67 1.5-1.5 1.5h-2.5V7H15c.83 0 1.5.67 1.5 1.5v3zm4-3H19v1h1.5V11"
             "H19v2h-1.5V7h3v1.5zM9 9.5h1v-1H9v1zM4 6H2v14c0 1.1.9 2 2 2h14v-2H4V6zm10 5.5h1v-3h-1v3z";
    case ExportIcon::spreadsheet:
      return "M19 3H5c-1.1 0-2 .9-2 2v14c0 1.1.9 2 2 2h14c1.1 0 2-.9 2-2V5c0-1.1-.9-2-2-2zm-8 14H7v-2h4v2zm0-4H7v-2h4v2z"
             "m0-4H7V7h4v2zm6 8h-4v-2h4v2zm0-4h-4v-2h4v2zm0-4h-4V7h4v2z";
    case ExportIcon::table:
      return "M10 10.02h5V21h-5zM17 21h3c1.1 0 2-.9 2-2v-9h-5v11zm3-18H5c-1.1 0-2 .9-2 2v3h19V5c0-1.1-.9-2-2-2zM3 19"
             "c0 1.1.9 2 2 2h3V10H3v9z";
    case ExportIcon::image:
      return "M21 19V5c0-1.1-.9-2-2-2H5c-1.1 0-2 .9-2 2v14c0 1.1.9 2 2 2h14c1.1 0 2-.9 2-2zM8.5 13.5l2.5 3.01L14.5 12"
             "l4.5 6H5l3.5-4.5z";
    case ExportIcon::share:
      // The literals are joined with nothing between them, so a piece that starts with a number
      // needs its leading blank. Without it, "1.25.81" followed by "2.04" would read as .812 and
      // .04, and the curve would go wrong.
      return "M18 16.08c-.76 0-1.44.3-1.96.77L8.91 12.7c.05-.23.09-.46.09-.7s-.04-.47-.09-.7l7.05-4.11c.54.5 1.25.81"
             " 2.04.81 1.66 0 3-1.34 3-3s-1.34-3-3-3-3 1.34-3 3c0 .24.04.47.09.7L8.04 9.81C7.5 9.31 6.79 9 6 9c-1.66 0-3"
             " 1.34-3 3s1.34 3 3 3c.79 0 1.5-.31 2.04-.81l7.12 4.16c-.05.21-.08.43-.08.65 0 1.61 1.31 2.92 2.92 2.92"
             " 1.61 0 2.92-1.31 2.92-2.92s-1.31-2.92-2.92-2.92z";
    case ExportIcon::chat: return IxaIcons::path(IxaIcon::chat);
    case ExportIcon::receipt:
      // The last piece needs its leading blank too: "6 2" joined to "4.5 3.5" would give 24.5 in
      // place of 2 and 4.5.
      return "M18 17H6v-2h12v2zm0-4H6v-2h12v2zm0-4H6V7h12v2zM3 22l1.5-1.5L6 22l1.5-1.5L9 22l1.5-1.5L12 22l1.5-1.5"
             "L15 22l1.5-1.5L18 22l1.5-1.5L21 22V2l-1.5 1.5L18 2l-1.5 1.5L15 2l-1.5 1.5L12 2l-1.5 1.5L9 2 7.5 3.5 6 2"
             " 4.5 3.5 3 2v20z";
    case ExportIcon::microphone:
      return "M12 14c1.66 0 2.99-1.34 2.99-3L15 5c0-1.66-1.34-3-3-3S9 3.34 9 5v6c0 1.66 1.34 3 3 3zm5.3-3c0 3-2.54"
             " 5.1-5.3 5.1S6.7 14 6.7 11H5c0 3.41 2.72 6.23 6 6.72V21h2v-3.28c3.28-.48 6-3.3 6-6.72h-1.7z";
    case ExportIcon::sparkle:
      // After z the pen is back at the start of the closed shape, here 19,9. The relative move
      // "m-7.5.5" means -7.5 and .5, so the large star starts at 11.5,9.5. Moving the first star
      // moves this one with it.
      return "M19 9l1.25-2.75L23 5l-2.75-1.25L19 1l-1.25 2.75L15 5l2.75 1.25L19 9zm-7.5.5L9 4 6.5 9.5 1 12l5.5 2.5"
             "L9 20l2.5-5.5L17 12l-5.5-2.5zM19 15l-1.25 2.75L15 19l2.75 1.25L19 23l1.25-2.75L23 19l-2.75-1.25L19 15z";
    case ExportIcon::chevron: return IxaIcons::path(IxaIcon::chevronRight);
    case ExportIcon::forward:
      return "M12 4l-1.41 1.41L16.17 11H4v2h12.17l-5.58 5.59L12 20l8-8z";
    case ExportIcon::assistant:
      return "M20 9V7c0-1.1-.9-2-2-2h-3c0-1.66-1.34-3-3-3S9 3.34 9 5H6c-1.1 0-2 .9-2 2v2c-1.66 0-3 1.34-3 3s1.34 3 3 3"
             "v4c0 1.1.9 2 2 2h12c1.1 0 2-.9 2-2v-4c1.66 0 3-1.34 3-3s-1.34-3-3-3zM7.5 11.5c0-.83.67-1.5 1.5-1.5s1.5.67"
             " 1.5 1.5S9.83 13 9 13s-1.5-.67-1.5-1.5zM16 17H8v-2h8v2zm-1-4c-.83 0-1.5-.67-1.5-1.5S14.17 10 15 10s1.5.67"
             " 1.5 1.5S15.83 13 15 13z";
    case ExportIcon::checkCircle:
      return "M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm-2 15l-5-5 1.41-1.41L10 14.17"
             "l7.59-7.59L19 8l-9 9z";
    case ExportIcon::close:
      return "M19 6.41L17.59 5 12 10.59 6.41 5 5 6.41 10.59 12 5 17.59 6.41 19 12 13.41 17.59 19 19 17.59 13.41 12z";
  }
  return "";
}

}  // namespace

// The path carries no colour of its own, so one icon serves both modes and a change of mode needs
// a new pixmap.
QPixmap ExportIcons::pixmap(ExportIcon icon, const QColor& color, int size) {
  return IxaIcons::pathPixmap(pathFor(icon), color, size);
}
