#pragma once
// The assistant's figure. For now a simple painted stand-in with the real typing statics, which
// the login fields already feed.
#include "models/mascot_records.h"

#include <QWidget>

class IxaMascotWidget : public QWidget {
  Q_OBJECT

 public:
  IxaMascotWidget(MascotState state, double size, QWidget* parent = nullptr);

  MascotState state() const { return _state; }

  // Records that the user typed `text`, so the figure can look towards the typing for a while.
  static void notifyUserTyping(const QString& text);
  static qint64 lastUserTypingMs() { return _lastUserTypingMs; }
  static int userTypingCount() { return _userTypingCount; }
  // -0.88 (left) … 0.88 (right).
  static double typingGazeX() { return _typingGazeX; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  MascotState _state;
  double _size;

  static qint64 _lastUserTypingMs;
  static int _userTypingCount;
  static double _typingGazeX;
};
