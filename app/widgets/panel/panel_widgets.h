#pragma once
// Small painted pieces the response panel's views share: the colours of a mode, a rounded box, a
// text cut to a number of lines with an ellipsis, and a tappable box.
#include "widgets/panel/panel_icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QHash>
#include <QFont>
#include <QWidget>
#include <functional>

struct PanelColors {
  bool dark = false;
  QColor primary;
  QColor secondary;
  QColor surface;
  QColor ground;

  static PanelColors forMode(bool dark);
  static QColor alpha(QColor color, double opacity);
};

QFont panelFont(double size, int weight, double letterSpacing = 0);

// A rounded box with a fill (plain or a diagonal gradient), an optional border and an optional
// soft shadow; its children are laid out by the layout the caller sets.
class PanelBox : public QWidget {
  Q_OBJECT

 public:
  struct Look {
    QColor fill = Qt::transparent;
    // A second fill colour makes a top-left to bottom-right gradient.
    QColor fillEnd{};
    QColor border = Qt::transparent;
    double borderWidth = 1.0;
    double radius = 10.0;
    QColor shadow = Qt::transparent;
  };

  explicit PanelBox(const Look& look, QWidget* parent = nullptr);
  void setLook(const Look& look);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Look _look;
};

// Plain text cut to `maxLines` lines, the last one ending in an ellipsis when it does not fit.
class ElidedText : public QWidget {
  Q_OBJECT

 public:
  ElidedText(const QString& text, const QFont& font, const QColor& color, int maxLines = 1, QWidget* parent = nullptr);
  const QString& text() const { return _text; }
  // A one-line title that ends in an identifier ("Preventa #1234") cuts the words before it, never
  // the identifier.
  void keepIdentifierWhole();
  // What it draws at its width.
  QStringList shownLines() const { return linesFor(width()); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return _maxLines > 1; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QStringList linesFor(int width) const;

  QString _text;
  QColor _color;
  int _maxLines;
  // Where the part shown whole starts; the text's size when none is.
  qsizetype _keptFrom;
  // Layouts ask for the same few widths many times per pass, in turns.
  mutable QHash<int, QStringList> _lines;
  mutable int _hintWidth = -1;
};

// A square icon.
class PanelIconView : public QWidget {
  Q_OBJECT

 public:
  PanelIconView(PanelIcon icon, const QColor& color, double size, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PanelIcon _icon;
  QColor _color;
  double _size;
};

// A box with a PanelBox look that runs an action when tapped.
class PanelTapTarget : public QAbstractButton {
  Q_OBJECT

 public:
  PanelTapTarget(const PanelBox::Look& look, std::function<void()> onTap, QWidget* parent = nullptr);
  void setLook(const PanelBox::Look& look);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PanelBox::Look _look;
};

// A chip: symbol and one line of text, tappable.
PanelTapTarget* makePanelChip(PanelIcon icon, double iconSize, const QString& label, const QColor& iconColor,
                              const QColor& textColor, const QFont& font, const PanelBox::Look& look, QMargins padding,
                              std::function<void()> onTap);

// A circular close control (faint disc and a cross in the title colour).
PanelTapTarget* makeCloseControl(bool dark, std::function<void()> onTap);

// One line of items that scrolls sideways (the wheel scrolls it too), as tall as its items.
QWidget* horizontalStrip(const QList<QWidget*>& items, int spacing, const QString& objectName = {},
                         QWidget* inSight = nullptr);
