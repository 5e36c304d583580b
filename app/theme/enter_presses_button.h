#pragma once
// Enter, like Space, presses the button that holds the keys, wherever it lies (a page, a sheet, a
// dialog), so a button reached with Tab answers the key a user reaches for first. In a text field,
// Enter keeps its meaning (the field's, or the sheet's default button). Tick boxes and radio
// buttons are no press: Enter there stays with the dialog. Watches the whole application once
// installed.
#include <QObject>
#include <QPointer>
#include <QWidget>

class EnterPressesButton : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The keys left a control that was going away (a button whose press hid or disabled it): Qt hands
  // them on to the next control, which the user never chose, so a second Enter meant for the first
  // presses nothing there until the user moves the keys.
  bool _leftGoing = false;
  // The button the last Enter pressed, until the user acts again: when it is gone (a page rebuilt
  // under it, a sheet it closed), the program's putting the keys elsewhere is a hand-over too.
  bool _afterEnter = false;
  QPointer<QWidget> _pressed;
  QPointer<QWidget> _handedOver;
};
