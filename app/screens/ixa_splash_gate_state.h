#pragma once
// Which top-level screen the gate shows: the splash for a short while after start, then the main
// screen while a session is signed in and the login screen otherwise. Kept free of widgets.
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>

class QTimer;

class IxaSplashGateState : public QObject {
  Q_OBJECT

 public:
  enum class Screen { splash, main, login };

  static constexpr std::chrono::milliseconds kSplashDuration{1500};

  // `showSplash` false starts in the screen phase with no timer; `isAuthenticated` is read on
  // every rebuild.
  IxaSplashGateState(bool showSplash, std::chrono::milliseconds splashDuration,
                     std::function<bool()> isAuthenticated, QObject* parent = nullptr);

  // False when the automated UI test harness runs us (IXA_UI_TEST=1).
  static bool splashWanted();

  bool showSplash() const { return _showSplash; }
  Screen screen() const { return _screen; }
  // The key of the current screen: a new key means the old screen and its state are dropped.
  static QString keyFor(Screen screen);

  // Re-reads the session; called on every change notification of the profile.
  void rebuild();

 signals:
  // The screen to show changed.
  void screenChanged();

 private:
  void _endSplash();

  bool _showSplash;
  QTimer* _timer = nullptr;
  std::function<bool()> _isAuthenticated;
  Screen _screen = Screen::splash;
};
