/*
 * Decides when the popup opens and closes by comparing each new set of inputs with the one before
 * it. start takes the first inputs and sets the popup at once; later ones go through setInputs,
 * where a reply with a newer version is marked pending and opens when processing and speech are
 * over. The remaining public actions answer taps by changing the shared state and calling hooks,
 * and an empty hook is skipped. The state is held by reference and must outlive the controller.
 */
#include "widgets/panel/response_area_controller.h"

#include "widgets/forms/sale_voucher.h"

#include "core/clock.h"
#include "widgets/panel/dynamic_environment_cards.h"
#include "widgets/panel/dynamic_environment_cards_state.h"

ResponseAreaController::ResponseAreaController(DynamicEnvironmentCardsState& state, ResponseAreaHooks hooks)
    : _state(state), _hooks(std::move(hooks)) {}

void ResponseAreaController::refreshProfileIfNeeded() const {
  if (_hooks.needsPaymentAccounts && _hooks.needsPaymentAccounts() && _hooks.refreshProfile) _hooks.refreshProfile();
}

void ResponseAreaController::send(const QString& text) const {
  if (_inputs.onSend) _inputs.onSend(text);
}

// A reply of text alone does not count here, though hasReply accepts it, so openPopup and the
// panel button do nothing for it.
bool ResponseAreaController::hasCardOrManualPanel() const { return _inputs.card || _state.manualPanel; }

void ResponseAreaController::setGlowing(bool glowing) {
  _state.glowing = glowing;
  // Instant animations keep the pulse at rest.
  if (glowing && !DynamicEnvironmentCards::animationsInstant()) {
    _state.glowPulse.start(Clock::instance().nowMs());
  } else {
    _state.glowPulse.stop();
  }
}

bool ResponseAreaController::hasReply() const {
  return _inputs.card || (_inputs.lastAssistantMessage && !_inputs.lastAssistantMessage->text.trimmed().isEmpty());
}

bool ResponseAreaController::hasPanelContent() const { return hasReply() || _state.manualPanel; }

void ResponseAreaController::start(DynamicEnvironmentInputs inputs) {
  _inputs = std::move(inputs);
  if (_inputs.card && _hooks.syncCard) _hooks.syncCard(*_inputs.card, false);
  _syncedCard = _inputs.card;
  refreshProfileIfNeeded();
  _state.lastSeenVersion = _inputs.replyVersion;
  // An area built while a reply is on show (a layout switch) starts open, without a sound.
  setGlowing(_inputs.card && _inputs.replyVersion > 0 && !_inputs.isSpeaking && !_inputs.isProcessing);
  _state._popupController->setValue(_state.glowing ? 1.0 : 0.0);
  _state.notifyChanged();
}

void ResponseAreaController::setInputs(DynamicEnvironmentInputs inputs) {
  const DynamicEnvironmentInputs previous = std::exchange(_inputs, std::move(inputs));
  const DynamicEnvironmentInputs& current = _inputs;
  const bool versionChanged = current.replyVersion != previous.replyVersion;
  // The turn that carried a pre-sale confirmation ended. Told that what became of it is unknown,
  // the confirm stays closed, as it may have issued the document; otherwise it may be pressed again.
  if (previous.isProcessing && !current.isProcessing && _state.confirmPending) {
    // Settled ahead of the early returns below: the step from processing to not processing shows
    // in a single call, and a confirm missed there would stay pending.
    if (current.lastAssistantMessage && current.lastAssistantMessage->outcomeUnknown) {
      _state.confirmOutcomeUnknown = true;
    } else {
      _state.confirmPending = false;
    }
  }

  if (current.card && (current.card != previous.card || versionChanged) && _hooks.syncCard) {
    // The record synced last back again (a pre-sale kept while its confirm's outcome is unknown) is
    // no new card: the sale keeps what it held.
    _hooks.syncCard(*current.card, versionChanged && current.card != _syncedCard);
    // Set after the hook call, which compares with the older record to decide on force. If A is
    // synced, goes away and comes back under a new version, force is false; a different record B
    // gets true.
    _syncedCard = current.card;
  }
  // With nothing to open, the version still counts as seen: a card that turns up later under the
  // same version does not open the popup.
  if (!current.card && !_state.manualPanel) {
    _state.pendingOpen = false;
    _state.lastSeenVersion = current.replyVersion;
    closePopup(true);
    _state.notifyChanged();
    return;
  }
  // The popup stays where it is and the reply is used up: version 5 arriving here does not open
  // once suppression ends, but version 6 can.
  if (current.suppressPopup) {
    _state.pendingOpen = false;
    _state.lastSeenVersion = current.replyVersion;
    _state.notifyChanged();
    return;
  }
  // The version must also pass the last one seen, so a counter that falls from 5 to 4 opens
  // nothing. A new reply takes the place of a panel opened by hand.
  if (versionChanged && current.replyVersion > _state.lastSeenVersion) {
    _state.manualPanel = std::nullopt;
    _state.pendingOpen = true;
  }
  const bool listeningStarted = !previous.isListening && current.isListening;
  const bool processingStarted = !previous.isProcessing && current.isProcessing;
  const bool speakingStartedWhilePending = !previous.isSpeaking && current.isSpeaking && _state.pendingOpen;
  // pendingOpen outlives this close. A reply that arrives as its speech starts waits here and
  // opens with the pop when speech stops; one that arrives without speech, as processing ends,
  // opens at once and silently.
  if (listeningStarted || processingStarted || speakingStartedWhilePending) {
    closePopup(true);
  } else if (_state.pendingOpen && !current.isProcessing && !current.isSpeaking) {
    _state.pendingOpen = false;
    _state.lastSeenVersion = current.replyVersion;
    // The pop sounds when the reply's speech has just ended, not when speech is muted.
    openPopup(previous.isSpeaking, true);
  }
  _state.notifyChanged();
}

void ResponseAreaController::openPopup(bool playSound, bool glow) {
  if (!hasCardOrManualPanel()) return;
  if (glow && !_state.glowing) {
    setGlowing(true);
    _state.notifyChanged();
  }
  _state._popupController->forward();
  if (playSound && _hooks.playPop) _hooks.playPop();
}

// Without stopGlow the glow goes on, which is how the panel button closes the popup. A change is
// announced only if the hand-opened panel or the glow was cleared.
void ResponseAreaController::closePopup(bool stopGlow) {
  bool changed = false;
  if (_state.manualPanel) {
    _state.manualPanel = std::nullopt;
    changed = true;
  }
  if (stopGlow && _state.glowing) {
    setGlowing(false);
    changed = true;
  }
  _state._popupController->reverse();
  if (changed) _state.notifyChanged();
}

void ResponseAreaController::togglePopupFromRightButton() {
  if (!hasCardOrManualPanel()) return;
  // Past halfway counts as open, so a tap during the movement has a definite result: at 0.7 it
  // closes, at 0.3 it opens.
  if (_state._popupController->value() > 0.5) {
    closePopup();
  } else {
    openPopup(true, false);
  }
}

void ResponseAreaController::openManualComposer(const QString& key, const std::optional<QString>& initialActionTab,
                                                const std::optional<QString>& initialDocType) {
  refreshProfileIfNeeded();
  // The hub is stored below as "actions" whichever form it opens on, so it is that key, with no
  // tab asked for, that closes it on a second tap.
  if (_state.manualPanel == key && !initialActionTab && _state._popupController->value() > 0.5) {
    closePopup();
    return;
  }
  _state.registrationError = std::nullopt;
  _state.paymentError = std::nullopt;
  _state.cashOpenError = std::nullopt;
  _state.rememberedQuery.clear();
  const bool team = key == QLatin1String("team");
  if (team) {
    _state.dockTab = QStringLiteral("equipo");
    _state.manualPanel = std::nullopt;
  } else {
    _state.dockTab = QStringLiteral("hacer");
    _state.manualPanel = QStringLiteral("actions");
    if (key == QLatin1String("voucher") || initialActionTab == QLatin1String("voucher")) {
      SaleVoucher::startFresh(_state);
    }
    // A form's own key opens the hub pinned on that form; "actions" on the given tab or the list.
    const bool formKey = key == QLatin1String("voucher") || key == QLatin1String("customer") ||
                         key == QLatin1String("open_cash");
    // Key "customer" pins the "customer" tab, whatever tab was passed. Key "actions" with no tab
    // turns the pin off, leaves actionTab at its last value and ignores the document type.
    const std::optional<QString> tab = formKey ? std::optional<QString>(key) : initialActionTab;
    _state.actionPinned = tab.has_value();
    if (tab) {
      _state.actionTab = *tab;
      if (initialDocType) _state.docType = *initialDocType;
    }
  }
  // The price is reset only together with an empty product.
  if (_state.productCtrl.trimmed().isEmpty()) {
    // Spaces alone count as empty. A product "Mesa" at "45.00" keeps both.
    _state.productCtrl = QStringLiteral("Servicio / Producto Comercial");
    _state.priceCtrl = QStringLiteral("100.00");
  }
  _state.notifyChanged();
  if (team) {
    _state._popupController->reverse();
    if (_hooks.playPop) _hooks.playPop();
    openFullScreenTeamWorkspace();
  } else {
    _state._popupController->forward();
    if (_hooks.playPop) _hooks.playPop();
  }
}

void ResponseAreaController::openFullScreenTeamWorkspace(const std::optional<QString>& initialPrompt) {
  if (_hooks.openTeamWorkspace) _hooks.openTeamWorkspace(initialPrompt);
}

void ResponseAreaController::showAskTab() {
  _state.dockTab = QStringLiteral("preguntar");
  _state.manualPanel = std::nullopt;
  _state.notifyChanged();
  if (!_hooks.openCatalogue) return;
  // The callback uses this object when a question is picked, so the controller must live until
  // then.
  _hooks.openCatalogue([this](const QString& question) {
    _state.rememberedQuery = question.trimmed().toLower();
    _state.notifyChanged();
    send(question);
  });
}

void ResponseAreaController::selectQuestion(const QString& situation, const QString& question) {
  _state.manualPanel = std::nullopt;
  _state.situation = situation;
  _state.rememberedQuery = question.trimmed().toLower();
  _state.notifyChanged();
  // The situation is handed over before the question goes out, so it is in place when onSend runs.
  if (_hooks.setSituation) _hooks.setSituation(situation);
  send(question);
}

void ResponseAreaController::openTeamChip(const QString& prompt) {
  _state.dockTab = QStringLiteral("equipo");
  _state.manualPanel = std::nullopt;
  _state.notifyChanged();
  // Moves the popup without closePopup, so a glow that is on stays on.
  _state._popupController->reverse();
  openFullScreenTeamWorkspace(prompt);
}
