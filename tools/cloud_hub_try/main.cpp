// ixa_cloud_hub_try: signs in to the local stand-in, starts the cloud poll and opens "Mis
// Archivos"; the stand-in's phone sends a PDF about 20 s after start, which the hub then lists.
// Files land in a temporary folder, nothing is opened, and the preferences stay in memory.
//
//   ixa_cloud_hub_try [--shot PATH] [--seconds N]   saves the hub as a picture after N s (default 30) and quits
#include "core/app_settings.h"
#include "core/preferences_store.h"
#include "platform/data_protection.h"
#include "platform/export_folders.h"
#include "platform/system_opener.h"
#include "services/export/desktop_drop_service.h"
#include "services/session/profile_service.h"
#include "stand_in.h"
#include "theme/ixa_theme.h"
#include "widgets/export/ixa_cloud_hub_modal.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

namespace {

// Gives the same folder for the desktop, downloads and documents, so exports that ask this class
// for a place do not reach the user's own folders.
class TemporaryFolders : public ExportFolders {
 public:
  explicit TemporaryFolders(QString folder) : _folder(std::move(folder)) {}
  QStringList desktopCandidates() const override { return {_folder}; }
  QString downloadsFolder() const override { return _folder; }
  QString documentsFolder() const override { return _folder; }

 private:
  QString _folder;
};

// Reports what would be opened without opening it. Files count as opened, so callers carry on as
// after a success, and links return only the verdict of isAllowedLink.
class SilentOpener : public SystemOpener {
 public:
  bool openFile(const QString& path) override {
    QTextStream(stdout) << "would open " << path << "\n";
    return true;
  }
  bool openUrl(const QUrl& url) override { return isAllowedLink(url); }
};

// The path is taken by value because the coroutine outlives the call that started it; a reference
// to the caller's temporary would dangle after the first suspension. A failed login is printed and
// the run goes on.
QCoro::Task<void> run(QString shot, int seconds) {
  const LoginResult login = co_await ProfileService::instance().login(QStringLiteral("ana.rios"), QStringLiteral("clave-local"));
  QTextStream(stdout) << "login: " << (login.success ? QStringLiteral("ok") : login.message) << "\n";
  DesktopDropService::instance().startWindowsPolling([](const ExportResult& result, const QString& title) {
    QTextStream(stdout) << "received from the phone: " << title << " -> " << result.filePath << "\n";
  });
  if (!shot.isEmpty()) {
    // Set up before the hub is awaited, since the coroutine does not continue until that await
    // ends. The delay counts from the end of the login, so the default of 30 means 30000 ms after
    // it.
    QTimer::singleShot(seconds * 1000, qApp, [shot] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        // The hub is looked up among the top-level windows, as the call that shows it hands back
        // no pointer here.
        if (qobject_cast<IxaCloudHubModal*>(widget) && widget->isVisible()) widget->grab().save(shot);
      }
      QTextStream(stdout) << "files listed: " << DesktopDropService::instance().cloudFiles().size() << "\n";
      QApplication::quit();
    });
  }
  // Once this await ends the program quits, with or without a picture requested.
  co_await IxaCloudHubModal::show(nullptr, std::nullopt);
  QApplication::quit();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  const QCommandLineOption shotOption(QStringLiteral("shot"), QStringLiteral("Save the hub here and quit."), QStringLiteral("path"));
  const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("When to save it."), QStringLiteral("n"),
                                         QStringLiteral("30"));
  parser.addOption(shotOption);
  parser.addOption(secondsOption);
  parser.process(app);
  IxaTheme::loadAssets();

  // The folder holds the exports and the key file and is deleted when main returns. It is declared
  // before the objects that use its path, so it is destroyed after them.
  QTemporaryDir folder;
  auto store = std::make_shared<MemoryPreferencesStore>();
  PreferencesStore::setInstance(store);
  KeyFileDataProtection protection(folder.filePath(QStringLiteral("key")));
  // Only a pointer is handed over, so the object must last as long as the event loop; as a local
  // of main it does.
  DataProtection::setInstance(&protection);
  ExportFolders::setInstance(std::make_shared<TemporaryFolders>(folder.path()));
  SystemOpener::setInstance(std::make_shared<SilentOpener>());

  const QByteArray key = "local-try-signing-key";
  AppSettings::instance().overrideSigningKey(key);
  FakeBackend backend;
  if (!backend.start()) return 1;
  // The address is read after the backend has started, and set before the run below signs in.
  AppSettings::instance().overrideBaseUrl(backend.baseUrl());
  const StandIn standIn(backend, StandInAccount{QStringLiteral("ana.rios"), QStringLiteral("clave-local"), key});

  // The task starts at once and runs up to its first suspension. The event loop entered below then
  // carries it on, although the returned task object is dropped.
  run(parser.value(shotOption), parser.value(secondsOption).toInt());
  return app.exec();
}
