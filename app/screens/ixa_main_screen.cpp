#include "screens/ixa_main_screen.h"

#include "screens/ixa_desktop_view.h"
#include "screens/ixa_team_banner.h"
#include "screens/main/ixa_main_screen_state.h"
#include "screens/main/main_screen_services.h"
#include "screens/screen_dialog_hooks.h"
#include "services/session/profile_service.h"
#include "services/team/ixa_team_notification_service.h"
#include "widgets/chat/chat_panel.h"
#include "widgets/shell/company_selector_dialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {
constexpr int kBannerTop = 10;
constexpr int kBannerSide = 14;

// The narrow layout lands with its own issue; until then the conversation fills the window.
class NarrowLayout : public QWidget {
 public:
  NarrowLayout(IxaMainScreenState* state, ChatPanel::Actions actions) : _state(state) {
    setObjectName(QStringLiteral("narrowLayout"));
    chat = new ChatPanel(state->inputController(), std::move(actions));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(chat);
  }
  void refresh() { chat->refresh(_state->messages(), _state->isListening(), _state->isSpeaking()); }
  ChatPanel* chat;

 private:
  IxaMainScreenState* _state;
};
}  // namespace

IxaMainScreen::IxaMainScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ixaMainScreen"));
  IxaMainScreenState::Navigation navigation;
  navigation.openCompanySelector = [this] { CompanySelectorDialog::show(this); };
  _state = new IxaMainScreenState(std::move(navigation), this);
  connect(_state, &IxaMainScreenState::changed, this, &IxaMainScreen::_rebuild);
  connect(&ProfileService::instance(), &ProfileService::changed, this, &IxaMainScreen::_rebuild);
  connect(&IxaTeamNotificationService::instance(), &IxaTeamNotificationService::changed, this, &IxaMainScreen::_refreshBanner);
  connect(&MainScreenServices::instance(), &MainScreenServices::windowChanged, this, &IxaMainScreen::_refreshBanner);
  qApp->installEventFilter(this);
  _showLayout(presentationFor(width()));
  _state->start();
}

IxaMainScreen::~IxaMainScreen() { _state->remove(); }

QLineEdit* IxaMainScreen::_chatInput() const {
  return _layout ? _layout->findChild<QLineEdit*>(QStringLiteral("chatInput")) : nullptr;
}

void IxaMainScreen::_showLayout(Presentation presentation) {
  // The input's text lives in the state; its focus and caret are carried over here.
  QLineEdit* oldInput = _chatInput();
  const bool hadFocus = oldInput && oldInput->hasFocus();
  const int caret = oldInput ? oldInput->cursorPosition() : -1;
  if (_layout) _layout->deleteLater();
  _presentation = presentation;
  IxaMainScreenState* s = _state;
  IxaScreenDialogs dialogs = ScreenDialogHooks::make(this, _state);
  if (presentation == Presentation::desktop) {
    _layout = new IxaDesktopView(_state, std::move(dialogs), this);
  } else {
    _layout = new NarrowLayout(_state, {[s] { s->_toggleMic(); }, [s](QString text) { s->_sendMessage(text); },
                                        [s](QString text) { s->_sendMessage(text); }, dialogs.openCatalogue});
    static_cast<NarrowLayout*>(_layout.data())->refresh();
  }
  _layout->setGeometry(rect());
  _layout->show();
  if (QLineEdit* input = _chatInput()) {
    if (caret >= 0) input->setCursorPosition(caret);
    if (hadFocus) input->setFocus();
  }
  _refreshBanner();
}

void IxaMainScreen::_rebuild() {
  if (!_layout) return;
  if (auto* desktop = qobject_cast<IxaDesktopView*>(_layout.data()))
    desktop->refresh();
  else
    static_cast<NarrowLayout*>(_layout.data())->refresh();
}

void IxaMainScreen::resizeEvent(QResizeEvent*) {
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
