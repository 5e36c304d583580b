#pragma once
// The root view's home: shows the splash, then the screen the session calls for, and swaps the
// screen whenever the profile service says the session changed.
#include "screens/ixa_splash_gate_state.h"

#include <QPointer>
#include <QWidget>

class IxaSplashGate : public QWidget {
  Q_OBJECT

 public:
  // Follows ProfileService; the splash shows unless the UI test harness runs us.
  explicit IxaSplashGate(QWidget* parent = nullptr);
  // Tests drive the gate through their own state object (takes ownership).
  explicit IxaSplashGate(IxaSplashGateState* state, QWidget* parent = nullptr);

  IxaSplashGateState& state() { return *_state; }
  QWidget* currentScreen() const { return _current; }

 private:
  void _showScreen();

  IxaSplashGateState* _state;
  QPointer<QWidget> _current;
};
