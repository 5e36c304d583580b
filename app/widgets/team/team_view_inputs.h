#pragma once
// What each team view takes from the screen that holds it: the state it draws and the callbacks
// its taps run. The screen fills them from its state at every rebuild; the views never reach
// back into the screen.
#include <QColor>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "core/json.h"
#include "widgets/team/team_notice.h"
#include "widgets/team/team_payload_card.h"

// The eyes the workspace wears: the studio's while it is open, else the active group's.
struct TeamEyes {
  QColor color;
  QString persona;
  double glow = 1.15;
  QString expression;
  bool operator==(const TeamEyes& other) const = default;
};

// Whether the active group has a capability switched on ("invoke_ixa", "tasks_notes", ...).
using TeamCapabilityCheck = std::function<bool(const QString& key)>;

// What a message bubble asks about its message and what its taps do.
struct TeamBubbleContext {
  TeamEyes eyes;
  QString myReactionKey;
  std::function<bool(const Json& message)> isMine;
  std::function<bool(qint64 messageId)> isConfirming;
  std::function<bool(qint64 messageId)> isTraceExpanded;
  std::function<qsizetype(qint64 messageId)> shownTextLength;
  std::function<void(const Json& message, const TeamCardAction& action)> runCardAction;
  std::function<void(qint64 messageId)> showMoreText;
  std::function<void(qint64 messageId)> toggleTrace;
  std::function<void(const Json& message)> createTask;
  std::function<void(const Json& message, const QString& emoji)> toggleReaction;
  // A message the server refused: sent again (true) or let go.
  std::function<void(qint64 messageId, bool sendAgain)> resolveSetAside;
};

// The chat timeline: the active group's messages and the send that is out.
struct TeamTimelineState {
  // The overview shown, shared: `messages` are its message records where they are, not copies.
  std::shared_ptr<const Json> overview;
  QList<const Json*> messages;
  bool loading = false;
  bool sending = false;
  bool sendingInvokesIxa = false;
  int sendingSeconds = 0;
  int sendingPhraseIndex = 0;
  // The empty state invites to mention @ixa only where the assistant may answer.
  bool groupInvokesIxa = true;
  TeamBubbleContext bubbles;
};

struct TeamComposerState {
  QColor accent;
  bool sending = false;
  qint64 openTasks = 0;
  TeamCapabilityCheck hasCap;
};

struct TeamComposerActions {
  std::function<void(const QString& text)> textEdited;
  std::function<void(const QString& text)> send;
  std::function<void()> addMention;
  std::function<void(const QString& tab)> openBoard;
  std::function<void()> openPurchaseForm;
};

// The HQ board: tasks, files and notes of the overview, the open tab and the entry drafts.
struct TeamBoardState {
  std::shared_ptr<const Json> overview;
  QString tab;
  QString taskDraft;
  QString noteDraft;
  QColor accent;
};

struct TeamBoardActions {
  std::function<void(const QString& tab)> setTab;
  std::function<void(const QString& text)> taskDraftEdited;
  std::function<void(const QString& text)> noteDraftEdited;
  std::function<void(const QString& title)> addTask;
  std::function<void(const QString& text)> saveNote;
  std::function<void(const QString& status, qint64 taskId)> updateTask;
  std::function<void(qint64 noteId)> deleteNote;
  std::function<void(const TeamNotice& notice)> notice;
  // A task or note the server refused ("tasks" or "memories"): sent again (true) or let go.
  std::function<void(const QString& list, qint64 id, bool sendAgain)> resolveSetAside;
  std::function<void(const QString& url)> openLink;
};

// The purchase voucher form's entries, kept by the screen so a rebuild shows what was typed.
struct TeamPurchaseEntries {
  QString supplier;
  QString number;
  QString total;
};

struct TeamPurchaseFormActions {
  std::function<void(const TeamPurchaseEntries& entries)> edited;
  std::function<void()> close;
  std::function<void(const TeamPurchaseEntries& entries)> submit;
};

// The options drawer: groups, board shortcuts, the notification switch and, for administrators,
// the studio and the personas.
struct TeamDrawerState {
  std::shared_ptr<const Json> overview;
  bool admin = false;
  TeamEyes eyes;
  qint64 activeGroupId = 0;
  bool hasActiveGroup = false;
  bool notificationsOn = true;
  TeamCapabilityCheck hasCap;
  std::function<int(qint64 groupId)> unreadFor;
};

struct TeamDrawerActions {
  // Hides the drawer; every tile but the notification switch runs it first.
  std::function<void()> close;
  std::function<void(int step, bool createNew)> openStudio;
  std::function<void(qint64 groupId)> openGroupOptions;
  std::function<void(qint64 groupId)> openGroupAccess;
  std::function<void(qint64 groupId)> switchToGroup;
  std::function<void(const QString& tab)> openBoard;
  std::function<void()> toggleNotifications;
  std::function<void(const QString& persona)> choosePersona;
};
