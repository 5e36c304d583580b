#pragma once
// The pieces every group settings sheet is made of: the sheet frame with a scrolling middle,
// plain-text labels, pills, tiles and buttons. Server and teammate texts never become markup.
#include <QColor>
#include <QDialog>
#include <QPushButton>
#include <QString>
#include <functional>

#include "widgets/team/team_palette.h"

class QBoxLayout;
class QLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace TeamSheetParts {

// The team views' one style-sheet colour text, alpha applied.
using TeamUi::css;

// The page's colours, light or dark after the user's choice at the moment a sheet is built.
TeamPalette colors();
// A style sheet written in the light page's colours, in the page's colours: the light surface,
// field, line and handle colours become the dark ones on a dark page.
QString themed(QString styleSheet);
// Text fields, pickers and check boxes in the page's colours.
QString controlsStyle();

// A bottom sheet: rounded top corners, drag handle, scrolling body and a fixed footer. `heightShare`
// caps the height to that share of the screen. A card is the same in the window's centre, rounded
// all round and without the handle.
class Sheet : public QDialog {
  Q_OBJECT

 public:
  enum class Shape { bottom, card };
  Sheet(double heightShare, int maxWidth, QWidget* parent = nullptr, Shape shape = Shape::bottom);
  QVBoxLayout* header() const { return _header; }
  QVBoxLayout* body() const { return _body; }
  QBoxLayout* footer() const { return _footer; }
  // Fits the sheet to its content within the cap.
  void fit();
  // The height that shows the whole content at `width`: wrapped text and flowing chips take more
  // rows when narrow.
  int wantedHeight(int width) const;
  double heightShare() const { return _heightShare; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // Tab walks the sheet as it reads, header, body, footer, whatever order its controls were made in.
  bool focusNextPrevChild(bool next) override;

 private:
  // The width the body has inside the sheet's margins when the sheet is `width` wide.
  int bodyWidth(int width) const;
  // The least width the footer's buttons take side by side.
  int footerRowWidth() const;

  QVBoxLayout* _header;
  QVBoxLayout* _body;
  QBoxLayout* _footer;
  QScrollArea* _scroll;
  double _heightShare;
};

// Replaces `content` with a new empty widget on `owner` and returns its margin-free column. The old
// one is hidden now and deleted later, since a rebuild may run from inside one of its own handlers.
// A negative `spacing` keeps the style's.
// Shows `sheet` inside the window of `context` over a dimmed backdrop, against the bottom edge or
// centred; a click on the backdrop or Escape closes it, as does the sheet closing itself.
void present(QDialog* sheet, QWidget* context, bool centred = false);

QVBoxLayout* freshContent(QWidget*& content, QWidget* owner, int spacing = -1);

QLabel* text(const QString& value, double size, int weight, const QColor& color, QWidget* parent = nullptr);
// A text field that starts with what its line can show of `value`: a field lays its whole text out
// again at every change of style, so a stored name of 200,000 letters would stall each one. What
// it held stays as stored until the user edits the field.
QLineEdit* lineField(const QString& value, QWidget* parent);
// One line that a long name does not widen: what does not fit ends in an ellipsis.
QLabel* oneLine(const QString& value, double size, int weight, const QColor& color, QWidget* parent = nullptr);
QLabel* sectionTitle(const QString& value, QWidget* parent = nullptr);
QLabel* pill(const QString& value, const QColor& foreground, const QColor& background, QWidget* parent = nullptr);
// The "✕" that closes `sheet`, in the page's text colour.
QPushButton* closeMark(QDialog* sheet);
// A wide button that shows a spinner instead of its icon while busy.
class ActionButton : public QPushButton {
  Q_OBJECT

 public:
  ActionButton(const QString& label, const QColor& background, const QColor& foreground, QWidget* parent = nullptr);
  void setBusy(bool busy);

 private:
  QWidget* _spinner = nullptr;
  QString _label;
};

// A button whose face is a layout of its own (an icon beside lines of text): its hints are the
// layout's, and it grows as tall as its lines wrap, where a push button counts only its own text
// and keeps one height.
class LayoutButton : public QPushButton {
  Q_OBJECT

 public:
  explicit LayoutButton(QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
};

struct TileSpec {
  QString icon;
  QString title;
  QString subtitle;
  QColor accent;
  QString badge;
  bool highlighted = false;
  QString key;
  // Drawn at the end in the accent; empty for the muted chevron.
  QString trailing;
};
// A list row with an icon, title, subtitle, optional badge and a chevron; `onTap` runs on click.
QWidget* tile(const TileSpec& spec, std::function<void()> onTap, QWidget* parent = nullptr);

// A two-choice card (e.g. "🌐 Todo el equipo"); a `titleBadge` stands after the title.
QPushButton* choiceCard(const QString& icon, const QString& title, const QString& line, bool chosen,
                        const QColor& accent, QWidget* parent = nullptr, QWidget* titleBadge = nullptr);
// Chips in rows of `columns`, left to right; fewer a row where the sheet is too narrow for them.
class ChipGrid {
 public:
  explicit ChipGrid(int columns);
  QLayout* layout() const { return _grid; }
  void addWidget(QWidget* widget);

 private:
  QLayout* _grid;
};

// A selectable chip; the chosen one is tinted and bordered in its accent.
QPushButton* chip(const QString& label, bool chosen, const QColor& accent, QWidget* parent = nullptr);
// `from` moved towards `to` by `amount` 0..1, alpha included.
QColor blend(const QColor& from, const QColor& to, double amount);
// Runs `apply` from `from` to `to` over `durationMs`, easing out; at once when they are equal.
void animateAmount(QWidget* widget, double from, double to, int durationMs, std::function<void(double)> apply);
// Marks a chip chosen or not in place; `styleChipAt` draws it part of the way (0 not chosen, 1 chosen).
void styleChip(QPushButton* button, bool chosen, const QColor& accent);
void styleChipAt(QPushButton* button, double chosen, const QColor& accent);
// Moves a chip from its old look to its new one over `durationMs`, easing out.
void animateChip(QPushButton* button, bool wasChosen, bool chosen, const QColor& accent, int durationMs);
// A choice card's look part of the way, and its change from the old look over 180 ms.
constexpr int kChoiceAnimationMs = 180;
void styleChoiceCard(QPushButton* card, double chosen, const QColor& accent);
void animateChoice(QPushButton* card, bool wasChosen, bool chosen, const QColor& accent);

}  // namespace TeamSheetParts
