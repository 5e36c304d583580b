#include "screens/ixa_main_screen.h"

#include "screens/ixa_desktop_view.h"
#include "screens/ixa_mobile_view.h"
#include "screens/ixa_team_banner.h"
#include "screens/main/ixa_main_screen_state.h"
#include "screens/main/main_screen_services.h"
#include "screens/team/ixa_team_workspace_launcher.h"
#include "screens/screen_dialog_hooks.h"
#include "services/session/profile_service.h"
#include "services/team/ixa_team_notification_service.h"
#include "widgets/chat/chat_panel.h"
#include "widgets/common/sheet_focus_trap.h"
#include "widgets/shell/company_selector_dialog.h"
#include "widgets/overlay/ixa_floating_desktop_overlay.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QShowEvent>
#include <QTimer>

namespace {
constexpr int kBannerTop = 10;
constexpr int kBannerSide = 14;
}  // namespace

IxaMainScreen::IxaMainScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ixaMainScreen"));
  IxaMainScreenState::Navigation navigation;
  navigation.openCompanySelector = [this] { CompanySelectorDialog::show(this); };
  navigation.openTeamChat = [this](std::optional<qint64> groupId) {
    IxaTeamWorkspaceLauncher::open(this, QStringLiteral("chat"), groupId);
  };
  _state = new IxaMainScreenState(std::move(navigation), this);
  connect(_state, &IxaMainScreenState::changed, this, &IxaMainScreen::_rebuild);
  connect(&ProfileService::instance(), &ProfileService::changed, this, &IxaMainScreen::_rebuild);
  connect(&IxaTeamNotificationService::instance(), &IxaTeamNotificationService::changed, this, &IxaMainScreen::_refreshBanner);
  connect(&MainScreenServices::instance(), &MainScreenServices::windowChanged, this, &IxaMainScreen::_refreshBanner);
  connect(&MainScreenServices::instance(), &MainScreenServices::windowChanged, this, &IxaMainScreen::_refreshFloating);
  qApp->installEventFilter(this);
  _showLayout(presentationFor(width()));
  _state->start();
}

IxaMainScreen::~IxaMainScreen() { _state->remove(); }

QLineEdit* IxaMainScreen::_chatInput() const {
  // The narrow layout's conversation sheet lies over the window, outside the layout.
  if (auto* mobile = qobject_cast<IxaMobileView*>(_layout.data()); mobile && mobile->chatSheet()) return mobile->chatSheet()->input();
  return _layout ? _layout->findChild<QLineEdit*>(QStringLiteral("chatInput")) : nullptr;
}

void IxaMainScreen::_showLayout(Presentation presentation) {
  // The input's text lives in the state; its focus and caret are carried over here.
  QLineEdit* oldInput = _chatInput();
  const bool hadFocus = oldInput && oldInput->hasFocus();
  // A sheet over the typing gives the keyboard back to the input when it closes.
  SheetFocusTrap* sheetOverTyping = oldInput && !hadFocus ? SheetFocusTrap::returningTo(oldInput) : nullptr;
  const int caret = oldInput ? oldInput->cursorPosition() : -1;
  // The narrow layout's sheets hold the page behind them out of reach: the new layout takes the
  // keyboard only once they are closed.
  if (auto* mobile = qobject_cast<IxaMobileView*>(_layout.data())) mobile->closeSheets();
  if (_layout) _layout->deleteLater();
  _presentation = presentation;
  IxaScreenDialogs dialogs = ScreenDialogHooks::make(this, _state);
  dialogs.openTeamWorkspace = [this](QString view) { IxaTeamWorkspaceLauncher::open(this, view); };
  dialogs.openTeamStudio = [this](int step) {
    TeamWorkspaceOptions options;
    options.view = QStringLiteral("studio");
    options.initialStudioStep = step;
    IxaTeamWorkspaceLauncher::open(this, std::move(options));
  };
  if (presentation == Presentation::desktop) {
    _layout = new IxaDesktopView(_state, std::move(dialogs), this);
  } else {
    auto* mobile = new IxaMobileView(_state, std::move(dialogs), this);
    _layout = mobile;
    // Typing goes on in the narrow layout, once a sheet over it closed.
    if (hadFocus)
      mobile->takeTyping();
    else if (sheetOverTyping)
      connect(sheetOverTyping, &SheetFocusTrap::keyboardReturned, mobile, &IxaMobileView::takeTyping, Qt::SingleShotConnection);
  }
  _layout->setGeometry(rect());
  _layout->show();
  _followScreenUpdates(_layout);
  if (QLineEdit* input = _chatInput()) {
    if (caret >= 0) input->setCursorPosition(caret);
    if (hadFocus) input->setFocus();
  }
  _refreshBanner();
}

namespace {
IxaFloatingDesktopOverlay::Config overlayConfig(IxaMainScreenState* s) {
  return {s->mascotState(), s->isListening(), s->isSpeaking(), s->isProcessing(), s->statusText(), s->soundLevel(),
          s->messages(),    [s] { s->_toggleMic(); }, [s](QString text) { s->_sendMessage(text); }};
}
}  // namespace

void IxaMainScreen::_refreshFloating() {
  const bool floating = MainScreenServices::instance().isFloating();
  if (floating == bool(_overlay)) return;
  if (floating) {
    // Every entry starts a fresh overlay: not writing, no bubble.
    _overlay = new IxaFloatingDesktopOverlay(overlayConfig(_state), this);
    _overlay->setGeometry(rect());
    if (_layout) _layout->hide();
    _overlay->show();
    _overlay->raise();
    return;
  }
  _overlay->deleteLater();
  _overlay = nullptr;
  if (presentationFor(width()) != _presentation) _showLayout(presentationFor(width()));
  if (_layout) _layout->show();
}

void IxaMainScreen::_rebuild() {
  if (_overlay) _overlay->setConfig(overlayConfig(_state));
  if (!_layout) return;
  if (auto* desktop = qobject_cast<IxaDesktopView*>(_layout.data()))
    desktop->refresh();
  else if (auto* mobile = qobject_cast<IxaMobileView*>(_layout.data()))
    mobile->refresh();
}

void IxaMainScreen::showEvent(QShowEvent* event) {
  // Shown after sign-in, the screen takes the keys, so the first question can be typed at once.
  if (event->spontaneous() || _overlay) return;
  if (auto* mobile = qobject_cast<IxaMobileView*>(_layout.data()))
    mobile->takeTyping();
  else if (QLineEdit* input = _chatInput())
    input->setFocus();
}

void IxaMainScreen::resizeEvent(QResizeEvent*) {
  if (_overlay) {
    // The small floating window is no layout size: the layout waits for the normal window.
    _overlay->setGeometry(rect());
    return;
  }
  const Presentation wanted = presentationFor(width());
  if (wanted != _presentation) _showLayout(wanted);
  if (_layout) _layout->setGeometry(rect());
  _placeBanner();
}

void IxaMainScreen::_refreshBanner() {
  const auto& alert = IxaTeamNotificationService::instance().banner();
  if (_banner) _banner->deleteLater();
  _banner = nullptr;
  // The floating overlay shows no banner.
  if (!alert || MainScreenServices::instance().isFloating()) return;
  IxaMainScreenState* s = _state;
  _banner = new IxaTeamBanner(*alert, [s](qint64 groupId) { s->_openTeamChannelFromNotification(groupId); }, this);
  _placeBanner();
  _banner->show();
  _banner->raise();
  _followScreenUpdates(_banner);
}

void IxaMainScreen::_followScreenUpdates(QWidget* view) {
  if (view->updatesEnabled()) return;
  QTimer::singleShot(0, view, [view] { view->setUpdatesEnabled(true); });
}

void IxaMainScreen::_placeBanner() {
  if (!_banner) return;
  const int w = std::min(IxaTeamBanner::kMaxWidth, width() - 2 * kBannerSide);
  const int h = _banner->heightForWidth(w) > 0 ? _banner->heightForWidth(w) : _banner->sizeHint().height();
  _banner->setGeometry((width() - w) / 2, kBannerTop, w, h);
}

bool IxaMainScreen::eventFilter(QObject* watched, QEvent* event) {
  // Any press on this screen, and any drag, is user activity before anything else handles it.
  const bool pressed = event->type() == QEvent::MouseButtonPress ||
                       (event->type() == QEvent::MouseMove && static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton);
  if (pressed) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && (widget == this || isAncestorOf(widget))) _state->_registerUserActivity();
  }
  return QWidget::eventFilter(watched, event);
}
