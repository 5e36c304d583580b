#pragma once
// A text laid out in lines of a given width once per width. A layout pass shapes every glyph again,
// and a colour emoji costs hundreds of times a letter to shape, while layouts ask a widget the same
// few widths over and over: the heights asked stay known, and the text stays laid out at the last
// width, which is the one drawn.
#include <QHash>
#include <QSize>
#include <QString>

class QColor;
class QFont;
class QObject;
class QPainter;
class QPointF;
class QTextDocument;
class QTextOption;

class LaidOutText {
 public:
  // The document is a child of `owner`.
  explicit LaidOutText(QObject* owner);

  // Replace what is laid out; the widths known so far are forgotten.
  void setRichText(const QString& html, const QFont& font);
  void setPlainText(const QString& text, const QFont& font, const QTextOption& option);

  // The height of the text in lines of `width` pixels.
  int heightAt(int width);
  // The width of its widest line in lines of `width` pixels.
  int usedWidthAt(int width);
  // How many lines it takes in lines of `width` pixels.
  int linesAt(int width);
  // The size it asks for when read in lines of `reading` pixels: a text that wraps there the whole
  // reading width, where it is laid out already, so a layout asking the height at the hint's width
  // lays it out no more; one that does not, as wide as its widest line.
  QSize hintAt(int reading);
  // Draws the text in lines of `width` pixels from `topLeft`, in `ink` where it has no colour of its own.
  void draw(QPainter& painter, const QPointF& topLeft, int width, const QColor& ink);

 private:
  struct Size {
    int used;
    int height;
    int lines;
    // Lines its own breaks end, wrapped or not.
    int breaks;
  };
  Size sizeAt(int width);
  void forgetLayout();
  void keepGlyphs();
  void layOutAt(int width);

  QTextDocument* _document;
  int _laidOutWidth = -1;
  QHash<int, Size> _sizes;
};
