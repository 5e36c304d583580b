/*
 * Chooses the splash, main or login screen from two inputs: whether the splash phase is still on
 * and what the session callback answers. Session changes and the end of the timer both go through
 * rebuild(), which signals only when the choice differs.
 */
#include "screens/ixa_splash_gate_state.h"

#include <QTimer>

IxaSplashGateState::IxaSplashGateState(bool showSplash, std::chrono::milliseconds splashDuration,
                                       std::function<bool()> isAuthenticated, QObject* parent)
    : QObject(parent), _showSplash(showSplash), _isAuthenticated(std::move(isAuthenticated)) {
  if (_showSplash) {
    // Owned by this object, so it dies with the gate and never fires into a disposed one.
    _timer = new QTimer(this);
    _timer->setSingleShot(true);
    connect(_timer, &QTimer::timeout, this, &IxaSplashGateState::_endSplash);
    _timer->start(splashDuration);
  }
  rebuild();
}

bool IxaSplashGateState::splashWanted() { return qEnvironmentVariable("IXA_UI_TEST") != QLatin1String("1"); }

QString IxaSplashGateState::keyFor(Screen screen) {
  switch (screen) {
    case Screen::splash: return QStringLiteral("ixa_splash");
    case Screen::main: return QStringLiteral("ixa_main_screen");
    case Screen::login: return QStringLiteral("ixa_login_screen");
  }
  return {};
}

void IxaSplashGateState::rebuild() {
  const bool authenticated = _isAuthenticated();
  const Screen next = _showSplash ? Screen::splash : authenticated ? Screen::main : Screen::login;
  // _screen starts as splash, so the constructor's call is silent while the splash runs. With no
  // splash it signals before a listener can connect, so the owner must read screen() itself.
  if (next == _screen) return;
  _screen = next;
  emit screenChanged();
}

void IxaSplashGateState::_endSplash() {
  _showSplash = false;
  rebuild();
}
