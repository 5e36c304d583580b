#pragma once
// The response area's behaviour without widgets: when a new reply opens the popup, when it waits
// and when it closes, the panel button's toggle, opening the operations hub or the team workspace
// by hand, and the dock's question, action and team chips. It changes the area's state and calls
// out through hooks, so tests drive it with plain inputs.
#include "widgets/panel/dynamic_environment_inputs.h"

#include <QString>
#include <functional>
#include <optional>

class DynamicEnvironmentCardsState;

struct ResponseAreaHooks {
  std::function<void()> playPop{};
  // The establishment has no payment accounts yet: refresh the profile (not waited for).
  std::function<bool()> needsPaymentAccounts{};
  std::function<void()> refreshProfile{};
  std::function<void(const std::optional<QString>& prompt)> openTeamWorkspace{};
  std::function<void(const InsightCardModel& card, bool force)> syncCard{};
  std::function<void(const QString& situation)> setSituation{};
  // The question catalogue; `onPicked` gets the chosen question once it has closed.
  std::function<void(std::function<void(const QString& question)> onPicked)> openCatalogue{};
};

class ResponseAreaController {
 public:
  ResponseAreaController(DynamicEnvironmentCardsState& state, ResponseAreaHooks hooks);

  // The area is created with its first inputs.
  void start(DynamicEnvironmentInputs inputs);
  // The layouts rebuilt the area with new inputs.
  void setInputs(DynamicEnvironmentInputs inputs);
  const DynamicEnvironmentInputs& inputs() const { return _inputs; }

  void openPopup(bool playSound, bool glow = false);
  void closePopup(bool stopGlow = false);
  void togglePopupFromRightButton();

  // key: "actions", "voucher", "customer", "open_cash" or "team".
  void openManualComposer(const QString& key, const std::optional<QString>& initialActionTab = std::nullopt,
                          const std::optional<QString>& initialDocType = std::nullopt);
  void openFullScreenTeamWorkspace(const std::optional<QString>& initialPrompt = std::nullopt);

  // Dock: the "Preguntar" tab (which opens the question catalogue), a question pill, a team chip.
  void showAskTab();
  void selectQuestion(const QString& situation, const QString& question);
  void openTeamChip(const QString& prompt);

  // Whether the area has anything to show in the panel (a card, a hand-opened panel or a reply text).
  bool hasPanelContent() const;
  // A card or a non-blank reply text: what the panel button may announce.
  bool hasReply() const;

 private:
  bool hasCardOrManualPanel() const;
  void setGlowing(bool glowing);
  void send(const QString& text) const;
  void refreshProfileIfNeeded() const;

  DynamicEnvironmentCardsState& _state;
  ResponseAreaHooks _hooks;
  DynamicEnvironmentInputs _inputs;
  // The card record synced last: the same record back is no new card.
  std::shared_ptr<const InsightCardModel> _syncedCard;
};
