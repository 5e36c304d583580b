#pragma once
// The team chat's timeline: the messages of the active group, the working bubble while a send is
// out, a spinner while the first messages load, or the empty state.
#include <QScrollArea>

#include "widgets/team/team_palette.h"

class TeamWorkspaceController;

class TeamChatTimeline : public QScrollArea {
  Q_OBJECT

 public:
  TeamChatTimeline(TeamWorkspaceController* controller, const TeamPalette& palette, QWidget* parent = nullptr);
  // Scrolls to the end once the new content is laid out.
  void scrollToEnd();

  // "Consultando…" and its two followers by phrase index; a plain send has one line.
  static QString workingPhrase(bool invokesIxa, int phraseIndex);

 private:
  QWidget* _workingBubble();
  QWidget* _emptyState();

  TeamWorkspaceController* _controller;
  TeamPalette _palette;
};
