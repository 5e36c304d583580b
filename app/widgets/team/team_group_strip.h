#pragma once
// The workspace's row of group pills. A company may hold a thousand groups, and each pill costs its
// labels and their emoji: the row builds pills from the left as far as it is seen and one view
// further, and more as it is turned towards its end. A group's look is asked for when its pill is built.
#include <QList>
#include <QWidget>
#include <functional>

#include "widgets/team/team_group_pill.h"

class QHBoxLayout;

class TeamGroupStrip : public QWidget {
  Q_OBJECT

 public:
  using LookAt = std::function<TeamGroupPillLook(int index)>;
  using MakePill = std::function<QWidget*(const TeamGroupPillLook&)>;

  TeamGroupStrip(int count, LookAt lookAt, MakePill makePill, QWidget* parent = nullptr);

  int builtCount() const { return _built; }
  int groupCount() const { return _count; }

 protected:
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Builds pills until the row reaches one view past what is seen.
  void _fill();
  int _viewWidth() const;

  int _count;
  LookAt _lookAt;
  MakePill _makePill;
  QHBoxLayout* _row;
  int _built = 0;
  int _builtWidth = 0;
};
