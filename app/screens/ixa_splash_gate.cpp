#include "screens/ixa_splash_gate.h"

#include "screens/ixa_main_screen.h"
#include "screens/login_screen.h"
#include "services/session/profile_service.h"
#include "widgets/common/ixa_overlay_sheet.h"
#include "widgets/common/sheet_focus_trap.h"
#include "widgets/shell/ixa_splash_view.h"

#include <QVBoxLayout>

IxaSplashGate::IxaSplashGate(QWidget* parent)
    : IxaSplashGate(new IxaSplashGateState(IxaSplashGateState::splashWanted(), IxaSplashGateState::kSplashDuration,
                                           [] { return ProfileService::instance().isAuthenticated(); }),
                    parent) {
  connect(&ProfileService::instance(), &ProfileService::changed, _state, &IxaSplashGateState::rebuild);
}

IxaSplashGate::IxaSplashGate(IxaSplashGateState* state, QWidget* parent) : QWidget(parent), _state(state) {
  _state->setParent(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  connect(_state, &IxaSplashGateState::screenChanged, this, &IxaSplashGate::_showScreen);
  _showScreen();
}

void IxaSplashGate::_showScreen() {
  // A screen is built only when the choice changes, so its state lives exactly as long as it stays
  // chosen: a sign-out drops the main screen, the next sign-in builds a new one.
  QWidget* next = nullptr;
  switch (_state->screen()) {
    case IxaSplashGateState::Screen::splash: next = new IxaSplashView; break;
    case IxaSplashGateState::Screen::main: next = new IxaMainScreen; break;
    case IxaSplashGateState::Screen::login: next = new IxaLoginScreen; break;
  }
  next->setObjectName(IxaSplashGateState::keyFor(_state->screen()));
  if (_current) {
    // Sheets, and pages kept like sheets (the team workspace), hang from the window, not from the
    // screen they were opened over, and show that screen's session (its files, its history): they
    // go with it, first, so that the next screen is not built out of reach under them.
    for (QWidget* sheet : window()->findChildren<QWidget*>()) {
      if (!SheetFocusTrap::isSheet(sheet)) continue;
      if (auto* overlay = qobject_cast<IxaOverlaySheet*>(sheet))
        overlay->dismiss();
      else
        sheet->close();
    }
    // Later, not now: the change may come from inside the old screen (its sign-out button).
    layout()->removeWidget(_current);
    _current->hide();
    _current->deleteLater();
  }
  _current = next;
  layout()->addWidget(next);
}
