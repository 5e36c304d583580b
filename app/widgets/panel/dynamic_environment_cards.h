#pragma once
// The response area: the floating response panel above the bottom dock of suggestion chips. The
// layouts build one per layout and hand it the main screen's latest reply on every rebuild.
#include "widgets/panel/dynamic_environment_inputs.h"

#include <QCoro/QCoroTask>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <memory>

class DynamicEnvironmentCardsState;
class OmnichannelCardToolbar;
class ResponseAreaController;
class ResponsePanelView;

class DynamicEnvironmentCards : public QWidget {
  Q_OBJECT

 public:
  explicit DynamicEnvironmentCards(DynamicEnvironmentInputs inputs, QWidget* parent = nullptr);
  ~DynamicEnvironmentCards() override;

  // The layouts call this on every rebuild; the area compares it with the previous inputs.
  void setInputs(DynamicEnvironmentInputs inputs);
  const DynamicEnvironmentInputs& inputs() const;

  // The state shared by the panel's views and the operation forms.
  DynamicEnvironmentCardsState& state() { return *_state; }
  const DynamicEnvironmentCardsState& state() const { return *_state; }
  ResponseAreaController& controller() { return *_controller; }

  // Tests run the popup and glow animations instantly.
  static void setAnimationsInstant(bool instant);
  static bool animationsInstant();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // The height of the dock row along the area's bottom, whether or not the panel is up.
  int dockHeight() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // What the views show of the inputs and of the fields the controller derives from them.
  struct Shown {
    // What the panel's views read.
    struct Panel {
      const InsightCardModel* card = nullptr;
      std::optional<QString> messageId{};
      QString messageText{};
      bool isProcessing = false;
      qint64 replyVersion = 0;
      std::optional<QString> manualPanel{};
      bool confirmPending = false;
      bool confirmOutcomeUnknown = false;
      QString lastSyncedCardId{};
      QString situation{};
      bool isDark = false;
      bool operator==(const Panel&) const = default;
    } panel;
    // What only the dock's look and the popup's opening follow.
    bool isSpeaking = false;
    bool isListening = false;
    bool suppressPopup = false;
    bool glowing = false;
    bool pendingOpen = false;
    qint64 lastSeenVersion = 0;
    bool operator==(const Shown&) const = default;
  };
  Shown shown() const;
  void scheduleRebuild();
  void rebuild();
  // The dock anew beside the panel on screen.
  void rebuildDock();
  // Takes the asked rebuild; false while the window is out of sight (it runs when it shows again).
  bool mayBuild();
  void buildDock(bool isDark);
  void placeBuiltViews();
  void relayout();
  // At rest the area covers only its dock and its panel: the views under the rest of it (the
  // mascot, the waveform) take their clicks and repaint without the area repainting over them.
  void updateMask();
  void onPopupValue(double value);
  void onBizChanged();
  void onProfileChanged();
  void onChartChanged();
  // The panel's body, and in `footer` what stays pinned under it (a card's export row), if any.
  QWidget* buildPanelBody(bool isDark, QWidget*& footer);
  // The export bar under `card`, carrying the chart choice; the one on screen is kept, with its
  // status line, while the card and the establishment stay.
  QWidget* cardToolbar(const InsightCardModel& card, bool isDark);
  // `shown` under the chart choice of the moment an export bar's action takes it.
  std::function<QCoro::Task<InsightCardModel>()> exportedCard(InsightCardModel shown) const;
  QSize panelSize() const;

  std::unique_ptr<DynamicEnvironmentCardsState> _state;
  std::unique_ptr<ResponseAreaController> _controller;
  QPointer<ResponsePanelView> _panel;
  QPointer<QWidget> _dock;
  QPointer<OmnichannelCardToolbar> _toolbar;
  // The theme the toolbar was drawn in.
  bool _toolbarIsDark = false;
  bool _rebuildScheduled = false;
  // A rebuild was asked for while the window was out of sight: it runs when the area shows again.
  bool _staleWhileAway = false;
  // What the panel showed last (hub, card and message); a rebuild of the same keeps its scroll place.
  QString _panelContentKey;
  // The window size the panel's limits were taken from.
  QSize _builtForWindow;
  // The panel as drawn at rest, painted scaled and faded while the popup runs.
  QPixmap _panelSnapshot;
  // Where the popup's picture was drawn during the run, to be painted over once it rests.
  QRect _drawnWhileRunning;
};
