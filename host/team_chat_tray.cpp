/*
 * Keeps at most one tray icon, made by the first notice that finds a notification area and reused
 * until remove. Clicks on the icon and on its message both end in the one signal clicked.
 */
#include "host/team_chat_tray.h"

#include <QSystemTrayIcon>

#include <utility>

TeamChatTray::TeamChatTray(QIcon icon, QObject* parent) : QObject(parent), _image(std::move(icon)) {}

TeamChatTray::~TeamChatTray() { remove(); }

QString TeamChatTray::cut(const QString& text, int limit) {
  if (text.size() <= limit) return text;
  int end = limit;
  // With limit 63 and a pair at indexes 62 and 63, index 62 holds the high half, so 62 units are
  // kept.
  if (end > 0 && text.at(end - 1).isHighSurrogate()) --end;
  return text.left(end);
}

bool TeamChatTray::show(const QString& title, const QString& body) {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    qWarning("[TeamChatTray] showing the team notification failed: the desktop has no notification area");
    return false;
  }
  if (!_icon) {
    _icon = new QSystemTrayIcon(_image, this);
    _icon->setToolTip(QStringLiteral("IXA · Korvalis (Chat de Equipo)"));
    connect(_icon, &QSystemTrayIcon::messageClicked, this, &TeamChatTray::clicked);
    connect(_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
      if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) emit clicked();
    });
    _icon->show();
  }
  _icon->showMessage(cut(title, kTitleLimit), cut(body, kBodyLimit), QSystemTrayIcon::Information);
  return true;
}

void TeamChatTray::remove() {
  if (!_icon) return;
  _icon->hide();
  // The pointer is cleared before the delete, so a second remove does nothing and a later show
  // makes a new icon.
  delete std::exchange(_icon, nullptr);
}
