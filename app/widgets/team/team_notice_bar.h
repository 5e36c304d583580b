#pragma once
// One notice of the team workspace, in its own row above the composer. When it goes (its time is
// up, or "✕"), its row stays empty and inert for a moment before the page closes over it, so a
// click aimed at "✕" never lands on what would move into its place.
#include <QWidget>
#include <functional>

#include "widgets/common/screen_timers.h"
#include "widgets/team/team_notice.h"

class TeamNoticeBar : public QWidget {
  Q_OBJECT

 public:
  // How long the emptied row stays before it closes.
  static constexpr int kEmptiedMs = 600;

  // `openTasks` runs on "Ver" (shown only for a notice that opens the tasks).
  TeamNoticeBar(const TeamNotice& notice, std::function<void()> openTasks, QWidget* parent = nullptr);
  // Empties the row now; it closes kEmptiedMs later.
  void dismiss();
  bool isDismissed() const { return _dismissed; }

 private:
  QWidget* _content = nullptr;
  ScreenTimerSlot _timer;
  bool _dismissed = false;
};
