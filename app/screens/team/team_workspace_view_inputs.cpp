/*
 * Turns the workspace controller into what the chat, composer, board, purchase form and drawer
 * need: a state to draw and a set of actions to call. States are read from the controller when
 * they are built, apart from some callbacks that ask it again later, so a change shows only after
 * a new state is made. Actions go the other way and are dropped once the controller is gone.
 * Unfinished board and purchase entries are kept in the controller, where the next state picks
 * them up.
 */
#include "screens/team/team_workspace_view_inputs.h"

#include <QPointer>

#include "screens/team/team_workspace_controller.h"
#include "services/team/team_workspace_rules.h"

namespace TeamWorkspaceViewInputs {
namespace {

// `act` run on the workspace with the callback's arguments, while the workspace lives.
template <typename Act>
auto onWorkspace(TeamWorkspaceController* controller, Act act) {
  // The guard is tested at each call, not when the closure is made, so a widget may keep it longer
  // than the controller lives. A dropped call returns nothing, which suits actions; questions that
  // need an answer carry their own fallback in bubbles.
  return [owner = QPointer<TeamWorkspaceController>(controller), act](auto&&... arguments) {
    if (owner) act(*owner, std::forward<decltype(arguments)>(arguments)...);
  };
}

TeamCapabilityCheck capabilities(const TeamWorkspaceController& controller) {
  // Captures the active group as it is now, not the controller, so the check goes on answering for
  // that group after a switch, until a new state is built.
  return [group = controller.activeGroup()](const QString& key) { return TeamWorkspaceRules::groupHasCap(group, key); };
}

}  // namespace

TeamBubbleContext bubbles(TeamWorkspaceController* controller) {
  using C = TeamWorkspaceController;
  TeamBubbleContext context;
  context.eyes = {controller->headerEyeColor(), controller->activePersona(), controller->headerEyeGlow(),
                  controller->headerEyeExpression()};
  context.myReactionKey = controller->myReactionKey();
  QPointer<C> owner(controller);
  // These questions go to the controller live, unlike the eyes and reaction key above. Once it is
  // gone the yes-or-no ones answer false and the length falls back to kShownTextLength.
  context.isMine = [owner](const Json& message) { return owner && owner->isMine(message); };
  context.isConfirming = [owner](qint64 id) { return owner && owner->isConfirming(id); };
  context.isTraceExpanded = [owner](qint64 id) { return owner && owner->isTraceExpanded(id); };
  context.shownTextLength = [owner](qint64 id) { return owner ? owner->shownTextLength(id) : C::kShownTextLength; };
  context.runCardAction = onWorkspace(controller, [](C& c, const Json& message, const TeamCardAction& action) {
    c.runCardAction(message, action);
  });
  context.showMoreText = onWorkspace(controller, [](C& c, qint64 id) { c.showMoreText(id); });
  context.toggleTrace = onWorkspace(controller, [](C& c, qint64 id) { c.toggleTrace(id); });
  context.createTask = onWorkspace(controller, [](C& c, const Json& message) { c.createTaskFromMessage(message); });
  context.toggleReaction =
      onWorkspace(controller, [](C& c, const Json& message, const QString& emoji) { c.toggleReaction(message, emoji); });
  // The list name is fixed here, so a bubble passes only its id and choice; the board's entry
  // names its list itself.
  context.resolveSetAside = onWorkspace(
      controller, [](C& c, qint64 id, bool sendAgain) { c.resolveSetAside(QStringLiteral("messages"), id, sendAgain); });
  return context;
}

TeamTimelineState timeline(TeamWorkspaceController* controller) {
  TeamTimelineState state;
  state.overview = controller->sharedOverview();
  // Taken from the overview just stored in the state, so messages and overview belong together.
  // sharedOverview has to give a non-null pointer here.
  state.messages = TeamWorkspaceRules::messagesOf(*state.overview);
  state.loading = controller->isLoading();
  state.sending = controller->isSending();
  state.sendingInvokesIxa = controller->sendingInvokesIxa();
  state.sendingSeconds = controller->sendingSeconds();
  state.sendingPhraseIndex = controller->sendingPhraseIndex();
  state.groupInvokesIxa = controller->activeGroupHasCap(QStringLiteral("invoke_ixa"));
  state.bubbles = bubbles(controller);
  return state;
}

TeamComposerState composerState(const TeamWorkspaceController& controller) {
  return {controller.headerEyeColor(), controller.isSending(),
          TeamWorkspaceRules::openTaskCount(controller.resolvedOverview()), capabilities(controller)};
}

TeamComposerActions composerActions(TeamWorkspaceController* controller) {
  using C = TeamWorkspaceController;
  // Entries are matched to the struct by position. The first two each take one text, so swapping
  // them would still compile and send drafts as messages.
  return {onWorkspace(controller, [](C& c, const QString& text) { c.setComposerText(text); }),
          onWorkspace(controller, [](C& c, const QString& text) { c.sendMessage(text); }),
          onWorkspace(controller, [](C& c) { c.addMention(); }),
          onWorkspace(controller, [](C& c, const QString& tab) { c.openBoard(tab); }),
          onWorkspace(controller, [](C& c) { c.setShowPurchaseForm(true); })};
}

TeamBoardState board(const TeamWorkspaceController& controller) {
  return {controller.sharedOverview(), controller.hqTab(), controller.taskTitleDraft, controller.noteDraft,
          controller.headerEyeColor()};
}

TeamBoardActions boardActions(TeamWorkspaceController* controller) {
  using C = TeamWorkspaceController;
  // The second and third entries write straight into the drafts that board() reads back, so
  // unfinished text outlives the board's widgets.
  return {onWorkspace(controller, [](C& c, const QString& tab) { c.setHqTab(tab); }),
          onWorkspace(controller, [](C& c, const QString& text) { c.taskTitleDraft = text; }),
          onWorkspace(controller, [](C& c, const QString& text) { c.noteDraft = text; }),
          onWorkspace(controller, [](C& c, const QString& title) { c.addTask(title); }),
          onWorkspace(controller, [](C& c, const QString& text) { c.saveNote(text); }),
          onWorkspace(controller, [](C& c, const QString& status, qint64 id) { c.updateTask(status, id); }),
          onWorkspace(controller, [](C& c, qint64 id) { c.deleteNote(id); }),
          onWorkspace(controller, [](C& c, const TeamNotice& notice) { emit c.noticeRequested(notice); }),
          onWorkspace(controller, [](C& c, const QString& list, qint64 id, bool sendAgain) {
            c.resolveSetAside(list, id, sendAgain);
          }),
          onWorkspace(controller, [](C& c, const QString& url) { c.openLink(url); })};
}

TeamPurchaseEntries purchaseEntries(const TeamWorkspaceController& controller) {
  return {controller.purchaseSupplier, controller.purchaseNumber, controller.purchaseTotal};
}

TeamPurchaseFormActions purchaseActions(TeamWorkspaceController* controller) {
  using C = TeamWorkspaceController;
  return {onWorkspace(controller,
                      [](C& c, const TeamPurchaseEntries& typed) {
                        // Each report replaces all three drafts together, and purchaseEntries
                        // gives them back to a newly built form.
                        c.purchaseSupplier = typed.supplier;
                        c.purchaseNumber = typed.number;
                        c.purchaseTotal = typed.total;
                      }),
          onWorkspace(controller, [](C& c) { c.setShowPurchaseForm(false); }),
          onWorkspace(controller, [](C& c, const TeamPurchaseEntries& typed) {
            // Submits the values the form hands over, not the stored drafts, so it does not depend
            // on the last edit having been reported.
            c.submitPurchase(typed.supplier, typed.number, typed.total);
          })};
}

TeamDrawerState drawer(const TeamWorkspaceController& controller) {
  const TeamWorkspaceHooks& hooks = controller.hooks();
  TeamDrawerState state;
  state.overview = controller.sharedOverview();
  state.admin = controller.isTeamAdmin();
  state.eyes = {controller.headerEyeColor(), controller.activePersona(), controller.headerGlow(),
                controller.headerEyeExpression()};
  state.activeGroupId = controller.activeGroupId();
  state.hasActiveGroup = controller.activeGroup().has_value();
  // A missing hook counts as on, and is tested first because it cannot be called; a hook that
  // returns false gives false.
  state.notificationsOn = !hooks.notificationsEnabled || hooks.notificationsEnabled();
  state.hasCap = capabilities(controller);
  // Handed on as it is, so it may be empty and has to be tested before a call.
  state.unreadFor = hooks.unreadForGroup;
  return state;
}

// `close` is passed on without the guard, so it still runs when the controller is gone.
TeamDrawerActions drawerActions(TeamWorkspaceController* controller, std::function<void()> close) {
  using C = TeamWorkspaceController;
  // A hook the workspace was opened without does nothing.
  const auto hook = [controller](auto pick) {
    return onWorkspace(controller, [pick](C& c, auto&&... arguments) {
      // The hook is picked by member pointer when the action runs, not when it is made. With hooks
      // from withSettings, choosing the options of group 7 in the drawer ends in the link's
      // openGroupOptions(7).
      if (const auto& chosen = c.hooks().*pick) chosen(arguments...);
    });
  };
  return {std::move(close),
          onWorkspace(controller, [](C& c, int step, bool createNew) { c.openStudio(step, createNew); }),
          hook(&TeamWorkspaceHooks::openGroupOptions),
          hook(&TeamWorkspaceHooks::openGroupAccess),
          onWorkspace(controller, [](C& c, qint64 id) { c.switchToGroup(id); }),
          onWorkspace(controller, [](C& c, const QString& tab) { c.openBoard(tab); }),
          hook(&TeamWorkspaceHooks::toggleNotifications),
          onWorkspace(controller, [](C& c, const QString& persona) { c.choosePersona(persona); })};
}

}  // namespace TeamWorkspaceViewInputs
