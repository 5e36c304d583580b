#pragma once
// The chat footer: quick chips for the active group, the "+" quick actions, the "@ixa" button, the
// text field and the send button. The field keeps its text and focus across refreshes.
#include <QWidget>

#include "widgets/team/team_palette.h"
#include "widgets/team/team_view_inputs.h"

class QHBoxLayout;
class QLineEdit;
class QPushButton;

class TeamComposer : public QWidget {
  Q_OBJECT

 public:
  TeamComposer(TeamComposerActions actions, const QString& text, QWidget* parent = nullptr);
  void refresh(const TeamComposerState& state, const TeamPalette& palette);
  // The text was replaced elsewhere (another group's draft): the field shows it, caret at the end.
  void replaceText(const QString& text);
  QLineEdit* field() const { return _field; }

 private:
  void _send();
  void _showQuickActions();

  TeamComposerActions _actions;
  TeamComposerState _state;
  TeamPalette _palette;
  QWidget* _chips = nullptr;
  QHBoxLayout* _chipRow = nullptr;
  QPushButton* _plus = nullptr;
  QPushButton* _mention = nullptr;
  QLineEdit* _field = nullptr;
  QPushButton* _sendButton = nullptr;
};
