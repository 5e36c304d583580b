#pragma once
// The assistant screen's layout for narrow windows: a top bar with the side menu's button, the
// greeting and five actions; the stage with the state pill, the mascot and the voice capsule; the
// response area over the stage's lower part; and a bottom bar that opens the conversation sheet.
// It keeps no state of its own and refreshes from the main screen's state object.
#include "models/mascot_records.h"
#include "screens/ixa_desktop_view.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

class AudioWaveformWidget;
class ChatPanel;
class IxaMainScreenState;
class IxaMascotWidget;
class IxaOverlaySheet;
class IxaStatePill;
class QAbstractButton;
class QLabel;
class QPushButton;

class IxaMobileView : public QWidget {
  Q_OBJECT

 public:
  IxaMobileView(IxaMainScreenState* state, IxaScreenDialogs dialogs, QWidget* parent = nullptr);

  void refresh();

  // The sheets and the menu this view opens over itself.
  void openChatModal();
  // Gives the keys to where typing goes on: the conversation sheet when it is open or a question is
  // already typed; otherwise the bar's field, where a letter typed opens the sheet with it.
  void takeTyping();
  void openSideMenu();
  void showCreditsHistoryModal();
  // The open conversation sheet's panel, or none.
  ChatPanel* chatSheet() const;
  // Closes those sheets now, as another layout takes this one's place: closed first, they give the
  // keyboard back before the new layout is built.
  void closeSheets();

  enum class CapsuleForm { processing, speaking, idle, listening };
  static CapsuleForm capsuleForm(bool isProcessing, bool isSpeaking, bool isListening);
  static QString statePillText(MascotState state, bool isListening, bool isProcessing);
  static QString capsuleProcessingText(const QString& phrase);
  static QString bottomBarText(bool isProcessing, const QString& phrase);
  static QString greeting(const QString& friendlyName);
  static QString teamButtonTooltip(int unread);

  struct StageMetrics {
    int mascotSize;
    int stageWidth;
    QRect stageBox;
  };
  static StageMetrics stageMetrics(QSize body);

 signals:
  void sheetsClosing();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Tab passes by the stage's controls that the reply's card covers.
  bool focusNextPrevChild(bool next) override;

 private:
  IxaOverlaySheet* _overWindow(IxaOverlaySheet* sheet);
  QWidget* _buildTopBar();
  QWidget* _buildBottomBar();
  QWidget* _buildUnifiedVoiceAgentCapsule(bool isDark);
  void _placeBody();
  void _refreshTopBar(bool isDark);
  void _refreshStage(bool isDark);
  void _applyTheme(bool isDark);

  IxaMainScreenState* _state;
  IxaScreenDialogs _dialogs;
  QWidget* _body = nullptr;
  QWidget* _stageColumn = nullptr;
  IxaStatePill* _statePill = nullptr;
  QWidget* _mascotSlot = nullptr;
  IxaMascotWidget* _mascot = nullptr;
  int _mascotSize = 0;
  QWidget* _capsuleSlot = nullptr;
  QWidget* _capsule = nullptr;
  std::optional<CapsuleForm> _capsuleForm;
  QLabel* _capsuleText = nullptr;
  AudioWaveformWidget* _capsuleWave = nullptr;
  QWidget* _responseArea = nullptr;
  QLabel* _greeting = nullptr;
  QLabel* _companyLine = nullptr;
  QAbstractButton* _themeButton = nullptr;
  QAbstractButton* _muteButton = nullptr;
  QAbstractButton* _teamButton = nullptr;
  QPushButton* _bottomField = nullptr;
  QLabel* _bottomText = nullptr;
  QPointer<ChatPanel> _chatSheet;
  std::optional<bool> _styledDark;
};
