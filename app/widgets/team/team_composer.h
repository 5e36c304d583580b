#pragma once
// The chat footer: quick chips for the active group, the "+" quick actions, the "@ixa" button, the
// text field and the send button. The field keeps its text and focus across refreshes.
#include <QWidget>

#include "widgets/team/team_palette.h"

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class TeamWorkspaceController;

class TeamComposer : public QWidget {
  Q_OBJECT

 public:
  TeamComposer(TeamWorkspaceController* controller, QWidget* parent = nullptr);
  void refresh(const TeamPalette& palette);
  QLineEdit* field() const { return _field; }

 private:
  void _send();
  void _showQuickActions();

  TeamWorkspaceController* _controller;
  TeamPalette _palette;
  QWidget* _chips = nullptr;
  QHBoxLayout* _chipRow = nullptr;
  QPushButton* _plus = nullptr;
  QPushButton* _mention = nullptr;
  QLineEdit* _field = nullptr;
  QPushButton* _sendButton = nullptr;
};
