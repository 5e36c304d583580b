/*
 * Draws one notice as a coloured row and takes it away in two stages. The constructor builds the
 * row inside an outer widget, adds "Ver" when the notice opens the tasks, and arms the timer for a
 * timed one. "Ver", "✕" and the timer all end in dismiss(), which hides the content; a second wait
 * on the same timer slot then deletes the widget.
 */
#include "widgets/team/team_notice_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "widgets/team/team_palette.h"

TeamNoticeBar::TeamNoticeBar(const TeamNotice& notice, std::function<void()> openTasks, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("teamNotice"));
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(12, 4, 12, 4);
  _content = new QWidget;
  _content->setObjectName(QStringLiteral("teamNoticeContent"));
  _content->setAttribute(Qt::WA_StyledBackground);
  _content->setStyleSheet(
      QStringLiteral("QWidget#teamNoticeContent{background:%1;border-radius:10px;}").arg(TeamUi::css(notice.color)));
  auto* row = new QHBoxLayout(_content);
  row->setContentsMargins(14, 10, 10, 10);
  row->addWidget(TeamUi::label(notice.text, Qt::white, 12.5, 600, true), 1);
  if (notice.opensTasks) {
    QPushButton* see = TeamUi::pill(QStringLiteral("Ver"), Qt::white, QColor(Qt::transparent), Qt::white, [this, openTasks] {
      if (_dismissed) return;
      // Dismissed before the callback runs, so nothing here touches the bar after `openTasks` has
      // done its work.
      dismiss();
      if (openTasks) openTasks();
    });
    see->setObjectName(QStringLiteral("teamNoticeSee"));
    row->addWidget(see);
  }
  QPushButton* close = TeamUi::pill(QStringLiteral("✕"), Qt::white, QColor(Qt::transparent), QColor(Qt::transparent),
                                    [this] { dismiss(); });
  close->setObjectName(QStringLiteral("teamNoticeClose"));
  row->addWidget(close);
  outer->addWidget(_content);
  if (notice.durationMs > 0) _timer.arm(notice.durationMs, [this] { dismiss(); });
}

void TeamNoticeBar::dismiss() {
  // Counts once: a later call must not start the closing wait again.
  if (_dismissed) return;
  _dismissed = true;
  // The row keeps its height while empty: nothing below or above moves under the pointer yet.
  setFixedHeight(height());
  _content->hide();
  _timer.arm(kEmptiedMs, [this] { deleteLater(); });
}
