#pragma once
// The team workspace page: header bar, group pills, the chat / board / studio area, the purchase
// form, the composer, the options drawer and the notice bar, all drawn from the controller.
#include <QPointer>
#include <QWidget>

#include "screens/team/team_workspace_controller.h"
#include "widgets/common/keyboard_place.h"
#include "widgets/team/team_palette.h"

class QVBoxLayout;
class QLabel;
class IxaOverlaySheet;
class SheetFocusTrap;
class TeamChatTimeline;
class TeamComposer;

class TeamWorkspaceScreen : public QWidget {
  Q_OBJECT

 public:
  TeamWorkspaceScreen(TeamWorkspaceOptions options, TeamWorkspaceHooks hooks, QWidget* parent = nullptr);
  ~TeamWorkspaceScreen() override;

  // Opens the workspace over the window of `anchor`, filling it; it closes itself.
  static TeamWorkspaceScreen* open(QWidget* anchor, TeamWorkspaceOptions options, TeamWorkspaceHooks hooks = {});

  TeamWorkspaceController* controller() const { return _controller; }
  void setDrawerOpen(bool open);
  bool isDrawerOpen() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void _scheduleRebuild();
  void _rebuild();
  // The control under the keyboard on the page, when a rebuild is about to replace it.
  KeyboardPlace _rebuiltFocus() const;
  void _restoreFocus(const KeyboardPlace& focus);
  QWidget* _header(const TeamPalette& palette, const QString& shown);
  void _refreshHeader();
  // Tab reads the chat as it is laid out: the header and the group chips, the chat as one stop, a
  // form, a notice and the composer, and wraps from the composer round to the header.
  void _orderTabs();
  QWidget* _pills(const TeamPalette& palette);
  QWidget* _loading(const TeamPalette& palette);
  void _showNotice(const TeamNotice& notice);
  void _fillDrawer();

  TeamWorkspaceController* _controller;
  QVBoxLayout* _column = nullptr;
  QPointer<QWidget> _body;
  QPointer<QWidget> _headerBar;
  TeamComposer* _composer = nullptr;
  QPointer<TeamChatTimeline> _timeline;
  QPointer<QWidget> _purchaseForm;
  // The studio keeps its fields across rebuilds, like the composer.
  QPointer<QWidget> _studioArea;
  // The page over the assistant's window keeps the keyboard, as the drawer over the page does.
  SheetFocusTrap* _keyboard;
  QPointer<IxaOverlaySheet> _drawerSheet;
  QPointer<QWidget> _drawer;
  QPointer<QWidget> _notice;
  QString _noticeText;
  QString _shownKey;
  bool _rebuildPending = false;
  bool _scrollToEndAfterRebuild = false;
};
