#pragma once
// The bottom dock: the "Preguntar", "Hacer" and "Coordinar" tabs, the panel button, and the row of
// chips of the current tab.
#include "widgets/common/frame_clock.h"
#include "widgets/common/widget_backdrop.h"
#include "widgets/panel/dock_chips.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>

class DynamicEnvironmentCardsState;
class ElidedText;
class ResponseAreaController;

// The panel button: open, attention (a reply announced) or idle, redrawn as the popup moves and, on
// its window's frame clock, as the glow pulse does. It paints over a picture of what lies behind
// it, so the glow's steps never make the widgets behind it repaint.
class PanelToggleButton : public QAbstractButton {
  Q_OBJECT

 public:
  enum class Look { open, attention, idle };

  // hasReply: a card or a reply text the button may announce.
  PanelToggleButton(const DynamicEnvironmentCardsState& state, bool hasReply, bool isDark, QWidget* parent = nullptr);
  Look look() const;
  QSize sizeHint() const override { return {36 + 2 * kGlowRoom, 33 + 2 * kGlowRoom}; }

  static constexpr int kGlowRoom = 6;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void pulseTick();
  // The look and the pulse's step at `nowMs`, as one key of the drawn looks.
  int frameKey(qint64 nowMs) const;
  // The button as it looks with the pulse at g.
  void paintLook(QPainter& painter, Look current, double g) const;

  const DynamicEnvironmentCardsState& _state;
  bool _hasReply;
  bool _isDark;
  QPointer<FrameClock> _clock;
  int _paintedKey = -1;
  // Drawn looks by key, at the pixel ratio they were drawn for.
  QHash<int, QImage> _frames;
  double _framesRatio = 0;
  WidgetBackdrop _backdrop;
};

class BottomDockView : public QWidget {
  Q_OBJECT

 public:
  struct Inputs {
    bool isDark = false;
    // A card, a hand-opened panel or a non-blank reply text: the panel button is shown.
    bool hasPanelContent = false;
    bool hasReply = false;
    QList<DockChip> chips{};
  };

  BottomDockView(DynamicEnvironmentCardsState& state, ResponseAreaController& controller, const Inputs& inputs,
                 QWidget* parent = nullptr);

  PanelToggleButton* panelButton() const { return _panelButton; }
  // Fades each tab and chip whose marking differs from its look in `previous` (the dock this one
  // replaces, still laid out), and the panel button when its look differs, from the old look into
  // the new.
  void fadeFrom(const BottomDockView& previous);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // A tab's parts, tightened as the dock narrows so its word stays whole.
  struct Tab {
    QWidget* button;
    QHBoxLayout* row;
    QWidget* icon;
    ElidedText* label;
    int weight;
  };
  // The roomiest look of the tabs whose words all fit the width the row leaves them.
  void fitTabs();
  // The dock's width less what of the tab row is no tab (the panel button, its spacer and the gaps):
  // read from the dock's own width, which a resize has set, not from tabs a pending layout has yet to place.
  int tabRoom() const;

  QWidget* tabButton(const QString& label, PanelIcon icon, bool active, bool team, bool isDark,
                     std::function<void()> onTap);
  QWidget* chipView(const DockChip& chip, bool isDark);

  DynamicEnvironmentCardsState& _state;
  ResponseAreaController& _controller;
  PanelToggleButton* _panelButton = nullptr;
  QHBoxLayout* _tabRow = nullptr;
  QList<Tab> _tabs;
  // Which look the tabs are in, from the roomiest (0), in which they are built.
  qsizetype _tabLook = 0;
};
