// The application module's entry: prepares the session, then hands the root view to the engine.
#include "core/app_settings.h"
#include "core/toolkit_translation.h"
#include "platform/engine.h"
#include "platform/plugin_registry.h"
#include "screens/ixa_app.h"
#include "services/speech/speech_devices.h"
#include "services/window/desktop_window_service.h"
#include "services/session/profile_service.h"
#include "theme/ixa_style.h"
#include "theme/ixa_theme.h"

#include <QApplication>
#include <QCoro/QCoroTask>

namespace {

QCoro::Task<void> start(IxaEngine* engine) {
  // Nothing is drawn before the session is ready, so the host shows its window only then.
  co_await ProfileService::instance().init();
  engine->setRootView(new IxaApp);
}

}  // namespace

// The command-line arguments are the host's business; the application reads none.
extern "C" int ixa_app_main(int, const char* const*, IxaEngine* engine) {
  if (!engine) return 1;
  // Before anything could start a program that would inherit them.
  AppSettings::instance().takeSecretsFromEnvironment();
  // Before any service is used: sound and speech come from the host's plug-ins, and the window
  // channel must answer the host from the start.
  SpeechDevices::install(engine->plugins().speechPlugins());
  DesktopWindowService::attach(engine->messenger());
  IxaTheme::loadAssets();
  ToolkitTranslation::installSpanish();
  QApplication::setStyle(new IxaStyle);
  start(engine);
  return 0;
}
