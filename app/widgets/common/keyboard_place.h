#pragma once
// Where the keyboard was, kept across a rebuild of the page that held it: the control, and what can
// stand for it once the rebuild replaced it (its namesake on the page, or the page's first control).
#include <QList>
#include <QPointer>
#include <QString>
#include <qnamespace.h>

class QWidget;

class KeyboardPlace {
 public:
  // Whether a line edit put in the control's place takes the control's caret.
  enum class Caret { left, carried };

  KeyboardPlace() = default;
  KeyboardPlace(QWidget* control, Caret caret);
  // The control under the keyboard when it lies inside `holder`, with its caret carried; else none.
  static KeyboardPlace ofFocusIn(const QWidget* holder);

  bool isEmpty() const { return _pages.isEmpty(); }
  // Whether the control itself still holds the keyboard.
  bool isHeld() const;
  // Whether it is the place of `control`.
  bool isOf(const QWidget* control) const { return control && _control == control; }
  // Gives the keyboard back: to the control while it is shown and enabled, else to the control of
  // the same name on the nearest page of it still shown (a line edit with the control's caret when
  // carried), else to that page's first control, for `reason`. False when nothing there takes the keyboard.
  bool restore(Qt::FocusReason reason = Qt::OtherFocusReason) const;

  // The enabled, shown controls under `holder` that Tab reaches, in Tab's order from it.
  static QList<QWidget*> tabStopsOf(const QWidget* holder);
  // Chains the controls Tab may reach in `holders` (a holder that takes Tab itself before its own), in
  // that order, right after `anchor`: a widget given a parent joins the end of its window's chain,
  // so one built above others already there would come last to Tab.
  static void chainAfter(QWidget* anchor, const QList<QWidget*>& holders);

 private:
  QPointer<QWidget> _control;
  QString _name;
  // The caret a successor takes, when carried.
  int _cursor = -1;
  // The widgets that held the control, nearest first, up to its window.
  QList<QPointer<QWidget>> _pages;
};
