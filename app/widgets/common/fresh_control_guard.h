#pragma once
// What comes to stand under the pointer between the two presses of a double click (a button of a
// view the first click rebuilt, a backdrop a shrinking dialog uncovered) would take the second
// press as a click of its own. The guard makes a control ignore a double click whose first press
// it did not receive itself, unless the control is meant to be tapped again and again and the
// first press went to its former self, rebuilt by that tap (the same name).
#include <QObject>

#include <optional>

class QWidget;

class FreshControlGuard : public QObject {
  Q_OBJECT

 public:
  // Lives as long as the control.
  static void watch(QWidget* control);
  // A watched control meant to be tapped again and again (a quantity's "+"), rebuilt after each tap
  // under the same object name: every quick tap counts.
  static void countRepeatedTaps(QWidget* control);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit FreshControlGuard(QWidget* control);

  // The time of the control's last press, on the events' own clock; none since it was shown.
  std::optional<quint64> _lastPressAt;
  bool _countsRepeatedTaps = false;
};
