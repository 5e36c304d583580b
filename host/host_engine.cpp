/*
 * Ties the window, the messenger and the plug-in registry together: the application talks over
 * appEnd, the registrars over hostEnd.
 */
#include "host/host_engine.h"

#include "host/host_window.h"

// _messenger must stay declared before _plugins, which takes its host end.
HostEngine::HostEngine(HostWindow& window) : _window(window), _plugins(_messenger.hostEnd()) {}

void HostEngine::setRootView(QWidget* view) { _window.setRootView(view); }

BinaryMessenger& HostEngine::messenger() { return _messenger.appEnd(); }

PluginRegistry& HostEngine::plugins() { return _plugins; }

BinaryMessenger& HostEngine::hostMessenger() { return _messenger.hostEnd(); }
