#pragma once
// The notification-area icon that announces new team messages. It is added on the first notice,
// changed by every later one and removed with the main window; a click on it or on its balloon is
// reported as clicked().
#include <QIcon>
#include <QObject>

class QSystemTrayIcon;

class TeamChatTray : public QObject {
  Q_OBJECT

 public:
  static constexpr int kTitleLimit = 63;
  static constexpr int kBodyLimit = 255;

  explicit TeamChatTray(QIcon icon, QObject* parent = nullptr);
  ~TeamChatTray() override;

  // Shows the balloon; false (with one log line) when the desktop has no notification area.
  bool show(const QString& title, const QString& body);
  bool isAdded() const { return _icon != nullptr; }
  const QIcon& image() const { return _image; }
  void remove();

  // The text cut to at most `limit` UTF-16 units, never inside a surrogate pair.
  static QString cut(const QString& text, int limit);

 signals:
  void clicked();

 private:
  QIcon _image;
  QSystemTrayIcon* _icon = nullptr;
};
