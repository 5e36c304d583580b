#pragma once
// Keeps the keyboard inside a sheet shown over its window: while the sheet is shown, the rest of
// the window is disabled (no focus, no keys, no presses reach it), what the page builds behind it
// meanwhile as well, and stays under the sheet; focus that lands outside is brought back, and Tab
// and Backtab wrap among the sheet's own controls. Closed, it gives the keyboard back to the
// control that held it when the sheet opened, or to the one a rebuild behind it put in its place,
// as a keyboard move when the user's last press before it closed was a key (Escape, Enter).
#include <QList>
#include <QObject>
#include <QPointer>

#include "widgets/common/keyboard_place.h"

class QWidget;

class SheetFocusTrap : public QObject {
  Q_OBJECT

 public:
  // Lives as a child of `sheet` and acts on its showing and hiding.
  explicit SheetFocusTrap(QWidget* sheet);
  ~SheetFocusTrap() override;

  // Moves the focus to the next (or previous) control of the sheet, wrapping at either end. Meant
  // for the sheet's focusNextPrevChild, which every Tab inside it reaches.
  bool focusNext(bool next);

  // Whether `widget` is a sheet kept by a trap of its own.
  static bool isSheet(const QWidget* widget);
  // The trap of the sheet holding the keyboard now when it gives it back to `control` on closing.
  static SheetFocusTrap* returningTo(const QWidget* control);

 signals:
  // The sheet closed and gave the keyboard back.
  void keyboardReturned();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void hold();
  void release();
  void giveFocusBack();
  // A widget that one of the watched parents shows after the sheet opened.
  void holdLateChild(QWidget* parent, QWidget* child);
  void onFocusChanged(QWidget* now);
  void bringIntoSight(QWidget* control) const;

  QWidget* _sheet;
  QList<QPointer<QWidget>> _disabled;
  // The sheet's parent and its ancestors' parents, watched for new children while holding.
  QList<QPointer<QWidget>> _watched;
  KeyboardPlace _focusBefore;
  bool _holding = false;
  // Whether the user's last press while holding was a key rather than a pointer's.
  bool _lastPressByKeys = false;
};
