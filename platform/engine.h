#pragma once
// The boundary between the host program and the application module (data/app.so).
//
// The host creates the QApplication and the hidden main window, then loads the module and calls its
// one exported entry, `ixa_app_main`, on the UI thread before the event loop runs. The entry starts
// the application and returns at once; anything that waits (such as the profile service's
// initialisation) continues on the event loop. When the application is ready to draw it hands its
// root view to the engine; the host puts the view in the main window and shows the window at once.
// Nothing is shown before that.
//
// Both sides share Qt, so the root view is an ordinary QWidget. Everything else crosses only through
// the messenger (the window channel, see window_channel.h), whose bytes are copied on the way.
#include "platform/binary_messenger.h"
#include "platform/plugin_registry.h"

class QWidget;

// The handle the host passes to the entry; it outlives the application's event loop.
struct IxaEngine {
  virtual ~IxaEngine() = default;

  // Hands over the application's root view; the host takes ownership (it becomes the main window's
  // content). Call once; a later call replaces the view.
  virtual void setRootView(QWidget* view) = 0;
  // The application's end of the messenger; the host holds the other end.
  virtual BinaryMessenger& messenger() = 0;
  // The native plug-ins the host registered before calling the entry.
  virtual PluginRegistry& plugins() = 0;
};

#define IXA_APP_EXPORT __attribute__((visibility("default")))

// The application module's entry. argv holds the command-line arguments after the program name,
// UTF-8, argc of them (argv[argc] is null). Returns 0 when the application started; any other value
// ends the host with exit code 1 before the window is shown.
extern "C" IXA_APP_EXPORT int ixa_app_main(int argc, const char* const* argv, IxaEngine* engine);

using IxaAppMain = int (*)(int argc, const char* const* argv, IxaEngine* engine);
inline constexpr const char* kIxaAppMainSymbol = "ixa_app_main";
