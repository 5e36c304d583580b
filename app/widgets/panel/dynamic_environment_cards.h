#pragma once
// The response area: the floating response panel above the bottom dock of suggestion chips. The
// layouts build one per layout and hand it the main screen's latest reply on every rebuild.
#include "widgets/panel/dynamic_environment_inputs.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class DynamicEnvironmentCardsState;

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
