#pragma once
#include <QString>
#include <QUrl>
#include <memory>

// Hands files and links to the user's default programs. The system may take seconds to answer (a
// slow file manager, a network share), so callers run it off the window's thread.
class SystemOpener {
 public:
  virtual ~SystemOpener() = default;

  // Shared, so an opening still running on a worker keeps its opener when tests put another in place.
  static std::shared_ptr<SystemOpener> current();
  // Tests record what would be opened; nullptr restores the system's.
  static void setInstance(std::shared_ptr<SystemOpener> opener);

  // Only web and mail links leave the application: http and https with a host, and mailto with no
  // field but addresses, a subject and a body.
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
