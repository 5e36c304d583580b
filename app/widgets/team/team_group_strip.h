#pragma once
// The workspace's row of group pills. A company may hold a thousand groups, and each pill costs its
// labels and their emoji: the row builds pills from the left as far as it is seen and one view
// further, and more as it is turned towards its end.
#include <QList>
#include <QWidget>
#include <functional>

#include "widgets/team/team_group_pill.h"

class QHBoxLayout;

class TeamGroupStrip : public QWidget {
  Q_OBJECT

 public:
  using MakePill = std::function<QWidget*(const TeamGroupPillLook&)>;

  TeamGroupStrip(QList<TeamGroupPillLook> looks, MakePill makePill, QWidget* parent = nullptr);

  int builtCount() const { return _built; }
  int groupCount() const { return int(_looks.size()); }

 protected:
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Builds pills until the row reaches one view past what is seen.
  void _fill();
  int _viewWidth() const;

  QList<TeamGroupPillLook> _looks;
  MakePill _makePill;
  QHBoxLayout* _row;
  int _built = 0;
  int _builtWidth = 0;
};
