#pragma once
#include <QString>
#include <QUrl>
#include <memory>

// Hands files and links to the user's default programs.
class SystemOpener {
 public:
  virtual ~SystemOpener() = default;

  static SystemOpener& instance();
  // Tests record what would be opened; nullptr restores the system's.
  static void setInstance(std::shared_ptr<SystemOpener> opener);

  // Only web and mail links leave the application: http, https and mailto.
  static bool isAllowedLink(const QUrl& url);

  // Opens a local file with the program registered for its type; false when the system refused.
  virtual bool openFile(const QString& path) = 0;
  // Opens an allowed link in the browser or the mail program; false for any other link.
  virtual bool openUrl(const QUrl& url) = 0;
};

class DesktopServicesOpener : public SystemOpener {
 public:
  bool openFile(const QString& path) override;
  bool openUrl(const QUrl& url) override;
};
