#pragma once
// The main window shrunk to the floating mascot: the compact mascot, the team unread pill, the
// latest reply as a bubble for 12 s and, at the bottom, the status pill or a one-line write box.
// Its background is the host's see-through colour, so on the desktop only these remain.
#include "models/chat_message.h"
#include "models/mascot_records.h"
#include "widgets/overlay/floating_overlay_state.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class IxaMascotWidget;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class IxaFloatingDesktopOverlay : public QWidget {
  Q_OBJECT

 public:
  // The see-through colour of the host's floating window.
  static constexpr QRgb kColourKey = 0xFF010302;

  // What the main screen passes on each of its rebuilds.
  struct Config {
    MascotState state = MascotState::idle;
    bool isListening = false;
    bool isSpeaking = false;
    bool isProcessing = false;
    QString statusText{};
    double soundLevel = 0;
    QList<ChatMessage> messages{};
    std::function<void()> onMic{};
    std::function<void(QString)> onSend{};
  };

  explicit IxaFloatingDesktopOverlay(Config config, QWidget* parent = nullptr);
  ~IxaFloatingDesktopOverlay() override;

  void setConfig(Config config);

  FloatingOverlayState& overlayState() { return _state; }
  IxaMascotWidget* mascot() const { return _mascot; }
  QLineEdit* writeInput() const { return _input; }

  // The unread pill's count; empty hides the pill.
  static QString unreadPillText(int unread);
  // Bubble cut to three lines of `width` with an ellipsis.
  static QString cutToLines(const QString& text, const QFont& font, int width, int lines);

  void _openWritingMode();
  void _closeWritingMode();
  void _submitFloatingText();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _refresh();
  void _refreshUnreadPill();
  void _buildSubtleFloatingPill();
  void _buildFloatingWriteBox();
  void _layOut();
  void _onUnreadPillTapped();

  Config _config;
  FloatingOverlayState _state;
  IxaMascotWidget* _mascot;
  QPushButton* _unreadPill;
  QFrame* _bubble;
  QLabel* _bubbleLabel;
  QPushButton* _reportChip;
  QPointer<QWidget> _statusPill;
  QFrame* _writeBox = nullptr;
  QLineEdit* _input = nullptr;
  QString _statusKind;
  // Drag tracking on the mascot: a press that moves hands the window to the system.
  std::optional<QPoint> _pressAt;
  // The mascot's hint shows after 600 ms of hovering.
  QTimer _hoverTip;
  // A tap on the mascot, held until a double click can no longer follow.
  ScreenTimerSlot _pendingMascotTap;
};
