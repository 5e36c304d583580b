#pragma once
// Colours and small building blocks shared by the export dialogs, the share sheet and the card
// toolbar, in the light or the dark mode. Every text is set as plain text.
#include "models/export_result.h"
#include "widgets/export/elided_label.h"
#include "widgets/export/export_icons.h"

#include <QColor>
#include <QFont>
#include <QString>

class PathStatusLabel;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

struct ExportPalette {
  bool dark = false;
  QColor surface;
  QColor raised;
  QColor border;
  QColor text;
  QColor secondary;

  static const QColor green;
  static const QColor blue;
  static const QColor violet;
  static const QColor purple;
  static const QColor amber;
  static const QColor red;

  // What a status line or box reports; this alone picks its colours, so a failure never reads as
  // a success.
  enum class Outcome { done, notOpened, failed };
  // Failed when nothing was saved; not opened when saved but the system did not open it.
  static Outcome outcomeOf(const ExportResult& result);
  // The outcome's colour for words on the dialog's ground, readable in either mode.
  QColor wordsFor(Outcome outcome) const;
  // A box tinted by the outcome it reports.
  static void styleStatusBox(QWidget* box, Outcome outcome);

  // By the profile's dark-mode flag.
  static ExportPalette current();
  static ExportPalette forMode(bool dark);

  static QColor withAlpha(QColor color, int alpha);
  // The colour as a style sheet value, alpha included.
  static QString css(const QColor& color);
  // One line of plain text; long text is cut with an ellipsis.
  ElidedLabel* line(const QString& text, double size, int weight, const QColor& color) const;
  // Wrapped plain text.
  QLabel* paragraph(const QString& text, double size, int weight, const QColor& color) const;
  // A status line, which may name where a file is or could not be saved.
  PathStatusLabel* status(double size, int weight, const QColor& color) const;
  static QLabel* icon(ExportIcon icon, const QColor& color, int size);
  // A filled, rounded button in the accent colour.
  static QPushButton* filledButton(const QString& text, const QColor& accent, QWidget* parent = nullptr);
  // A round, flat close button with the tooltip "Cerrar".
  QPushButton* closeButton(QWidget* parent = nullptr) const;
  // The icon on a light tint of its accent, in a rounded square.
  static QLabel* iconTile(ExportIcon icon, const QColor& accent, int side);
  // Icon tile, title, one-line subtitle and a close button that closes `closes`.
  QHBoxLayout* header(ExportIcon icon, const QColor& accent, const QString& title, const QString& subtitle,
                      QWidget* closes) const;
  // The small bar at the top of a sheet.
  QWidget* dragHandle() const;
  // A vertical scrolling list on the surface colour; `list` receives its layout.
  QScrollArea* scrollingList(const QString& name, QVBoxLayout*& list) const;
  // The dialog's background and text colours.
  void styleDialog(QWidget* dialog) const;
  // A rounded box of the raised colour (or a tint of `accent`) with a border.
  static void styleBox(QWidget* box, const QColor& background, const QColor& border, int radius = 14);
};
