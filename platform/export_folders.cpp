/*
 * Names the folders where exports may go, taken from environment variables on Windows and from
 * Qt's standard paths elsewhere. Callers reach it through instance(), which prefers an installed
 * replacement and otherwise gives one shared system object.
 */
#include "platform/export_folders.h"

#include <QDir>
#include <QStandardPaths>

namespace {

// Being a local static, it is built on first use, so it is ready even for calls made during static
// initialisation.
std::shared_ptr<ExportFolders>& installed() {
  static std::shared_ptr<ExportFolders> folders;
  return folders;
}

#ifdef Q_OS_WIN
QString environment(const char* name) { return qEnvironmentVariable(name); }
#endif

}  // namespace

ExportFolders& ExportFolders::instance() {
  // The reference is kept alive by the installed pointer; a later setInstance may destroy the
  // object behind it.
  if (installed()) return *installed();
  static SystemExportFolders system;
  return system;
}

void ExportFolders::setInstance(std::shared_ptr<ExportFolders> folders) { installed() = std::move(folders); }

QStringList SystemExportFolders::desktopCandidates() const {
  QStringList candidates;
#ifdef Q_OS_WIN
  QString oneDrive = environment("OneDrive");
  if (oneDrive.isEmpty()) oneDrive = environment("ONEDRIVE");
  const QString profile = environment("USERPROFILE");
  // The folders under the OneDrive variable come ahead of those guessed from the profile, since
  // callers take the order as preference.
  if (!oneDrive.isEmpty()) candidates << oneDrive + "\\Escritorio" << oneDrive + "\\Desktop";
  if (!profile.isEmpty()) {
    candidates << profile + "\\OneDrive\\Escritorio" << profile + "\\OneDrive\\Desktop" << profile + "\\Desktop"
               << profile + "\\Escritorio";
  }
#else
  // The XDG user-dirs entry (Qt reads user-dirs.dirs, ~/Desktop when it names none); a Spanish
  // home without that file still has its Escritorio.
  const QString xdg = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  const QString home = QDir::homePath();
  // A desktop entry that points at the home folder itself is no real Desktop, so it is skipped.
  if (!xdg.isEmpty() && QDir(xdg) != QDir(home)) candidates << xdg;
  if (!home.isEmpty()) candidates << home + "/Escritorio";
#endif
  return candidates;
}

QString SystemExportFolders::downloadsFolder() const {
#ifdef Q_OS_WIN
  const QString profile = environment("USERPROFILE");
  return profile.isEmpty() ? QString() : profile + "\\Downloads";
#else
  const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  // The home folder again counts as none named, and gives an empty text.
  return QDir(downloads) == QDir(QDir::homePath()) ? QString() : downloads;
#endif
}

QString SystemExportFolders::documentsFolder() const {
#ifdef Q_OS_WIN
  const QString profile = environment("USERPROFILE");
  return profile.isEmpty() ? QString() : profile + "\\Documents";
#else
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
#endif
}
