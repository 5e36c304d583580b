#pragma once
// Draws the keyboard's place on whatever control holds it, when Tab, Backtab or a shortcut put it
// there: a ring in the page's accent with an edge in the page's colour, drawn over the control's
// own painting, so it shows on custom-painted and style-sheet controls alike, in either theme. A
// press or the program moving the focus shows none. Watches the whole application once installed.
#include <QObject>
#include <QPointer>

class QWidget;

class FocusRing : public QObject {
 public:
  using QObject::QObject;

  // Names the part of `control` a press is meant for, and its corners' radius, where the control
  // holds more than that (a pill under a line it draws): the ring goes round that part alone.
  static void ringAround(QWidget* control, QWidget* pressable, qreal radius);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The widget painted for `control`: the part it names as pressable, or a scrolled area's view,
  // which covers the area itself.
  static QWidget* surfaceOf(QWidget* control);
  void ringOn(QWidget* control);

  QPointer<QWidget> _control;
  bool _painting = false;
};
