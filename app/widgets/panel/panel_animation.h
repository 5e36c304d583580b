#pragma once
// A 0..1 animation value with separate forward and reverse durations. Runs instantly when the area's
// animations are switched off (tests).
#include <QObject>

class QVariantAnimation;

class PanelAnimation : public QObject {
  Q_OBJECT

 public:
  PanelAnimation(int forwardMs, int reverseMs, double initialValue, QObject* parent = nullptr);

  double value() const { return _value; }
  // True while the last run (or the current one) goes towards 0.
  bool reversing() const { return _reversing; }

  // A new run starts from the current value.
  void forward();
  void reverse();
  void setValue(double value);

 signals:
  void valueChanged(double value);

 private:
  void runTo(double target, int fullDurationMs);

  int _forwardMs;
  int _reverseMs;
  double _value;
  bool _reversing = false;
  QVariantAnimation* _run;
};
