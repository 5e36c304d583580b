#pragma once
// The assistant screen's layout for wide windows: the navigation rail, the header with the company
// and the action pills, the mascot stage with the response area over its lower part, and the chat
// column. It keeps no state of its own and refreshes from the main screen's state object.
#include "models/chat_message.h"
#include "widgets/common/ixa_icons.h"
#include "widgets/panel/dynamic_environment_inputs.h"

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

class AudioWaveformWidget;
class ChatPanel;
class IxaMainScreenState;
class IxaMascotWidget;
class QAbstractButton;
class QLabel;
class QPushButton;
class SidewaysScrollArea;
class QVBoxLayout;

// What the layouts open over themselves; each one lands with its own area.
struct IxaScreenDialogs {
  std::function<void()> openCloudHub;
  std::function<void()> openCatalogue;
  std::function<void(QString view)> openTeamWorkspace;
  std::function<void()> openUpdateDialog;
  std::function<void()> openActionsSelector;
  // The team studio at its step 0, 1 or 2.
  std::function<void(int step)> openTeamStudio;
};

struct IxaBadge {
  QString text;
  QColor color;
  bool operator==(const IxaBadge&) const = default;
};

class IxaDesktopView : public QWidget {
  Q_OBJECT

 public:
  IxaDesktopView(IxaMainScreenState* state, IxaScreenDialogs dialogs, QWidget* parent = nullptr);

  // Re-reads the state, the profile and the badge counts.
  void refresh();

  ChatPanel* chatPanel() const { return _chat; }

  // What the response area is built from on every refresh.
  static DynamicEnvironmentInputs responseInputs(IxaMainScreenState& state);
  // Header pill: "+n" for unread files, else the file count, else none.
  static std::optional<QString> headerFilesBadge(int unread, int files);
  // Rail tile: n on emerald for unread files, else the file count on indigo, else none.
  static std::optional<IxaBadge> railFilesBadge(int unread, int files);
  static QString teamPillLabel(int unread);
  static QString teamPillTooltip(int unread);
  static IxaBadge railTeamBadge(int unread);
  static QString railTeamTooltip(int unread);
  // The team's admin tile: an empty role or one naming an owner or manager. The team area's own
  // rule replaces this when it lands.
  static bool isTeamRoleAdmin(const QString& role);
  static QString creditsLabel(qint64 balance) { return QString::number(balance) + QStringLiteral(" Cr."); }

  static constexpr int kRailWidth = 76;
  static constexpr int kChatColumnWidth = 388;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* _buildSidebar();
  QWidget* _buildTopHeader();
  QPushButton* _buildHeaderActionPill(IxaIcon icon, const QColor& iconColor, const QString& label,
                                      const QString& tooltip, std::function<void()> onTap);
  QAbstractButton* _buildSidebarItem(IxaIcon icon, std::function<void()> onTap, const QString& tooltip,
                                     bool isActive = false);
  void _refreshStage();
  void _applyTheme(bool isDark);

  IxaMainScreenState* _state;
  IxaScreenDialogs _dialogs;
  ChatPanel* _chat;
  QWidget* _header = nullptr;
  QLabel* _companyName = nullptr;
  QLabel* _companyLine = nullptr;
  QPushButton* _filesPill = nullptr;
  QPushButton* _teamPill = nullptr;
  QColor _teamPillInk;
  QPushButton* _creditsPill = nullptr;
  SidewaysScrollArea* _pillScroller = nullptr;
  QAbstractButton* _filesTile = nullptr;
  QAbstractButton* _teamTile = nullptr;
  QAbstractButton* _adminTile = nullptr;
  QAbstractButton* _themeButton = nullptr;
  QAbstractButton* _muteButton = nullptr;
  QWidget* _stage = nullptr;
  QPushButton* _statePill = nullptr;
  IxaMascotWidget* _mascot = nullptr;
  AudioWaveformWidget* _waveform = nullptr;
  QWidget* _responseArea = nullptr;
  std::optional<bool> _styledDark;
  // The team pill's colour as last set: a style sheet set again repolishes the pill.
  QString _teamPillStyle;
  // A refresh was asked for while the window was out of sight; it runs when the view shows again.
  bool _refreshWhileAway = false;
};
