#pragma once
// The response area: the floating response panel above the bottom dock of suggestion chips. The
// layouts build one per layout and hand it the main screen's latest reply on every rebuild.
#include "models/chat_message.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class DynamicEnvironmentCardsState;

// What the main screen hands the area. The card is compared by identity (the same record again is
// no new card), so the screen keeps its featured card in one shared record.
struct DynamicEnvironmentInputs {
  std::shared_ptr<const InsightCardModel> card{};
  std::optional<ChatMessage> lastAssistantMessage{};
  // Sends a text as if the user had typed it.
  std::function<void(const QString&)> onSend{};
  bool isSpeaking = false;
  bool isProcessing = false;
  bool isListening = false;
  // The main screen's card revision: +1 per reply, 0 after a company or establishment switch.
  qint64 replyVersion = 0;
  // While true a new reply version is only marked as seen.
  bool suppressPopup = false;
};

class DynamicEnvironmentCards : public QWidget {
  Q_OBJECT

 public:
  explicit DynamicEnvironmentCards(DynamicEnvironmentInputs inputs, QWidget* parent = nullptr);
  ~DynamicEnvironmentCards() override;

  // The layouts call this on every rebuild; the area compares it with the previous inputs.
  void setInputs(DynamicEnvironmentInputs inputs);
  const DynamicEnvironmentInputs& inputs() const { return _inputs; }

  // The state shared by the panel's views and the operation forms.
  DynamicEnvironmentCardsState& state() { return *_state; }
  const DynamicEnvironmentCardsState& state() const { return *_state; }

  // Tests run the popup and glow animations instantly.
  static void setAnimationsInstant(bool instant);
  static bool animationsInstant();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void rebuild();
  void relayout();

  DynamicEnvironmentInputs _inputs;
  std::unique_ptr<DynamicEnvironmentCardsState> _state;
  QPointer<QWidget> _panel;
  QPointer<QWidget> _dock;
  // The panel as drawn at rest, painted scaled and faded while the popup runs.
  QPixmap _panelSnapshot;
};
