// The cloud file service against the fake back end: push, listing, the poll for files sent from
// the phone and downloads, with what reaches the Desktop and what never may.
#include "cloud_fixture.h"
#include "support/hang_bound.h"
#include "support/held_pool.h"
#include "services/export/received_file.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

// Each test starts signed in and drives the shared service through drops(), with the back end
// scripted per action. What the poll announces is collected in received and receivedTitles, so a
// test can compare three views of one file: the announcement, the Desktop folder and the service's
// own list.
class CloudFileService : public CloudTest {
 protected:
  // The base set-up must come first, because signIn writes the profile into the store that it
  // installs. signIn also empties the request log and the log lines, so the counts in each test
  // start at zero.
  void SetUp() override {
    CloudTest::SetUp();
    signIn();
  }

  // Builds one element of the poll's reply, with the content inside it as base64. The type says
  // pdf whatever bytes are given, so a test that passes a PNG or a program also checks that the
  // declared type is not believed.
  static Json phoneFile(qint64 id, const QString& name, const QByteArray& bytes) {
    return {{"id", id},
            {"file_name", name.toStdString()},
            {"file_type", "pdf"},
            {"report_title", "Ventas del celular"},
            {"file_url", "https://files.example.pe/f.pdf"},
            {"source_device", "android"},
            {"file_base64", std::string(bytes.toBase64().constData())}};
  }

  // The reply stays in force for later polls until another call replaces it. Tests use that to
  // offer the same file twice and see it taken once.
  void answerPoll(const Json& files) {
    backend.on(kBusiness, QStringLiteral("desktop_drop_poll"), FakeReply::json({{"status", "ok"}, {"files", files}}));
  }

  void poll() {
    QCoro::waitFor(drops()._pollPendingDesktopFiles([this](const ExportResult& result, const QString& title) {
      received.append(result);
      receivedTitles.append(title);
    }));
  }

  ExportResult download(const IxaCloudFileItem& item) { return QCoro::waitFor(drops().downloadCloudFileToDesktop(item)); }

  // The item has no local path, as for a file listed from the cloud but not yet on this computer,
  // so a download has to use the link.
  IxaCloudFileItem listedItem(const QString& url) {
    IxaCloudFileItem item;
    item.id = 55;
    item.fileName = QStringLiteral("Cierre.pdf");
    item.fileType = QStringLiteral("pdf");
    item.fileUrl = url;
    return item;
  }

  QString fileLink(const QString& name) const { return backend.baseUrl() + QStringLiteral("/storage/ixa_files/") + name; }

  QList<ExportResult> received;
  QStringList receivedTitles;
};

TEST_F(CloudFileService, PushSendsTheFileAfterTheDesktopCopyAndListsIt) {
  backend.on(kBusiness, QStringLiteral("desktop_drop_push"),
             FakeReply::json({{"status", "ok"}, {"id", "41"}, {"file_name", "Reporte.pdf"}, {"file_type", "pdf"},
                              {"report_title", "Ventas de hoy"}, {"file_url", "https://files.example.pe/41.pdf"}}));
  QSignalSpy changes(&drops(), &DesktopDropService::changed);

  const ExportResult result =
      QCoro::waitFor(drops().sendCardToDesktop(QStringLiteral("Centro"), salesCard(), QStringLiteral("Bodega Sol"), QStringLiteral("PDF")));

  ASSERT_TRUE(result.success) << result.message.toStdString();
  EXPECT_EQ(result.remoteUrl, QStringLiteral("https://files.example.pe/41.pdf"));
  EXPECT_EQ(filesIn(QStringLiteral("Desktop")), QStringList{QStringLiteral("Reporte_Ventas_de_hoy_20250307_091502.pdf")});
  EXPECT_EQ(opener->files, QStringList{result.filePath});

  const QList<FakeRequest> pushes = backend.requestsFor(QStringLiteral("desktop_drop_push"));
  ASSERT_EQ(pushes.size(), 1);
  EXPECT_EQ(pushes[0].header("Authorization"), "Bearer tok-123");
  EXPECT_EQ(pushes[0].bodyKeys(),
            (QStringList{"action_type", "token", "establishment_id", "file_name", "file_type", "report_title", "summary_text",
                         "file_base64", "source_device", "already_saved_on_windows", "skip_credit_charge"}));
  const Json body = pushes[0].json();
  EXPECT_EQ(body["establishment_id"], 7);
  EXPECT_EQ(body["file_type"], "pdf");
  EXPECT_EQ(body["summary_text"], "Resumen del día");
  QFile written(result.filePath);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // Comparing with the file on disk proves that the cloud gets the very bytes saved on the
  // Desktop, not a second export that could differ.
  EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(body["file_base64"].get<std::string>())), written.readAll());

  ASSERT_EQ(drops().cloudFiles().size(), 1);
  EXPECT_EQ(drops().cloudFiles()[0].id, 41);
  EXPECT_EQ(drops().cloudFiles()[0].localFilePath, result.filePath);
  EXPECT_EQ(drops().unreadCount(), 0);
  EXPECT_EQ(changes.size(), 1);

  // The pushed id is this computer's own: the poll never takes it back.
  answerPoll(Json::array({phoneFile(41, QStringLiteral("Reporte.pdf"), pdfBytes())}));
  poll();
  EXPECT_TRUE(received.isEmpty());
}

// The file's encoding into the push is a worker's: with every worker held from the moment the
// Desktop copy is opened, nothing of the push goes out until one is free.
TEST_F(CloudFileService, ThePushIsWrittenOnAWorkerNotOnTheWindowsThread) {
  backend.on(kBusiness, QStringLiteral("desktop_drop_push"), FakeReply::json({{"status", "ok"}, {"id", "41"}}));
  // The service opens the saved copy before it pushes it, so the opener gives the test a place to
  // step in between the two.
  struct HoldingOpener : RecordingOpener {
    std::unique_ptr<HeldPool> held;
    bool openFile(const QString& path) override {
      // The workers are taken before openFile returns, so when the service goes on to encode the
      // file none is free.
      held = std::make_unique<HeldPool>();
      return RecordingOpener::openFile(path);
    }
  };
  // Counts the deadlines that exchanges start. That tells whether a request has begun, where the
  // back end's log could only tell that one has arrived.
  struct CountingDeadlines : VirtualDeadlines {
    using VirtualDeadlines::VirtualDeadlines;
    int started = 0;
    std::function<void()> start(QObject* exchange, const QUrl& target, int ms, std::function<void()> passed) override {
      ++started;
      return VirtualDeadlines::start(exchange, target, ms, std::move(passed));
    }
  };
  auto holding = std::make_shared<HoldingOpener>();
  SystemOpener::setInstance(holding);
  auto deadlines = std::make_shared<CountingDeadlines>(backend);
  Deadlines::setInstance(deadlines);

  // The task is kept and not waited for here: with the workers held it cannot finish, and waiting
  // would block before release() is reached.
  QCoro::Task<ExportResult> sending =
      drops().sendCardToDesktop(QStringLiteral("Centro"), salesCard(), QStringLiteral("Bodega Sol"), QStringLiteral("PDF"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return holding->held != nullptr; }, kHangBoundMs));
  // One more turn of the event loop gives a push written on this thread its chance to go out.
  // Without it a count of zero would prove little.
  QCoreApplication::processEvents();
  EXPECT_EQ(deadlines->started, 0);

  holding->held->release();
  const ExportResult result = QCoro::waitFor(std::move(sending));
  EXPECT_TRUE(result.success);
  EXPECT_EQ(backend.requestsFor(QStringLiteral("desktop_drop_push")).size(), 1);
  SystemOpener::setInstance(opener);
}

struct PushFailureCase {
  const char* name;
  FakeReply reply;
  bool logged;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's bytes.
void PrintTo(const PushFailureCase& value, std::ostream* out) { *out << value.name; }

class CloudPushFailure : public CloudFileService, public ::testing::WithParamInterface<PushFailureCase> {};

// The Desktop copy is written before the push begins, so a failed push takes nothing from the
// result: it still succeeds, with one file, but has no link and lists no cloud item.
TEST_P(CloudPushFailure, KeepsTheDesktopResultWithoutALink) {
  backend.on(kBusiness, QStringLiteral("desktop_drop_push"), GetParam().reply);
  const ExportResult result =
      QCoro::waitFor(drops().sendCardToDesktop(QStringLiteral("Centro"), salesCard(), QStringLiteral("Bodega Sol")));
  EXPECT_TRUE(result.success);
  EXPECT_FALSE(result.remoteUrl.has_value());
  EXPECT_EQ(filesIn(QStringLiteral("Desktop")).size(), 1);
  EXPECT_TRUE(drops().cloudFiles().isEmpty());
  EXPECT_EQ(logLines.filter(QStringLiteral("[DesktopDropService] Error enviando a nube: ")).size(), GetParam().logged ? 1 : 0);
  // A copy that may have reached the cloud is never pushed again.
  EXPECT_EQ(backend.requestsFor(QStringLiteral("desktop_drop_push")).size(), 1);
}

// The first two replies arrive whole and are turned down quietly; the last two break the exchange
// itself and are logged. Http500 carries a good body with id 3, so it is the status code that
// makes the push fail.
INSTANTIATE_TEST_SUITE_P(
    Replies, CloudPushFailure,
    ::testing::Values(PushFailureCase{"JsonList", FakeReply::json(Json::array({1, 2})), false},
                      PushFailureCase{"Http500", FakeReply::json({{"status", "ok"}, {"id", 3}}, 500), false},
                      PushFailureCase{"Stalled", FakeReply::json({{"status", "ok"}}).stalled(), true},
                      PushFailureCase{"Cut", FakeReply::json({{"status", "ok"}, {"id", 3}}).cutOff(), true}),
    [](const auto& info) { return std::string(info.param.name); });

// With the local test token nothing is sent, but the list still gains an item whose link is built
// from the server's address and the file's name.
TEST_F(CloudFileService, WithoutAServerSessionThePushIsAListedLocalItem) {
  signIn(ProfileService::localTestToken());
  const ExportResult result =
      QCoro::waitFor(drops().sendCardToDesktop(QStringLiteral("Centro"), salesCard(), QStringLiteral("Bodega Sol")));
  EXPECT_TRUE(result.success);
  EXPECT_TRUE(backend.requestsFor(QStringLiteral("desktop_drop_push")).isEmpty());
  ASSERT_EQ(drops().cloudFiles().size(), 1);
  const IxaCloudFileItem item = drops().cloudFiles()[0];
  EXPECT_EQ(item.fileUrl, fileLink(QStringLiteral("Korvalis_Ventas_de_hoy_20250307_091502.xlsx")));
  EXPECT_EQ(item.createdAt, QStringLiteral("2025-03-07 09:15:02"));
  EXPECT_EQ(item.localFilePath, result.filePath);
}

TEST_F(CloudFileService, ListingReplacesTheListKeepingLocalCopies) {
  drops().resetForTests();
  backend.queue(kBusiness, QStringLiteral("desktop_drop_push"), FakeReply::json({{"id", 8}, {"file_name", "a.xlsx"}}));
  const ExportResult pushed =
      QCoro::waitFor(drops().sendCardToDesktop(QStringLiteral("Centro"), salesCard(), QStringLiteral("Bodega Sol")));
  // The list mixes what a reply may hold: a device in capitals, an element that is plain text, and
  // the pushed file's id 8 written as text.
  backend.on(kBusiness, QStringLiteral("cloud_files_list"),
             FakeReply::json({{"status", "ok"},
                              {"items", Json::array({{{"id", 9}, {"file_name", "b.pdf"}, {"source_device", "ANDROID"}},
                                                     "not a file",
                                                     {{"id", "8"}, {"file_name", "a.xlsx"}}})}}));
  QSignalSpy changes(&drops(), &DesktopDropService::changed);

  QCoro::waitFor(drops().fetchCloudFilesHistory());

  const QList<IxaCloudFileItem> files = drops().cloudFiles();
  ASSERT_EQ(files.size(), 2);
  EXPECT_EQ(files[0].id, 9);
  EXPECT_TRUE(files[0].isFromPhone());
  // The reply knows nothing of this computer's folders. The path is carried over from the old
  // entry with the same id, so replacing the list outright would lose it.
  EXPECT_EQ(files[1].localFilePath, pushed.filePath);
  // One signal comes when loading starts and one when it ends, so each fetch adds two: 2 here, 4
  // after the next.
  EXPECT_EQ(changes.size(), 2);
  EXPECT_FALSE(drops().isLoadingHistory());
  EXPECT_EQ(backend.requestsFor(QStringLiteral("cloud_files_list"))[0].json()["limit"], 35);

  // A reply without "ok" keeps the list; the loading mark still returns with a notification.
  backend.on(kBusiness, QStringLiteral("cloud_files_list"), FakeReply::json({{"status", "error"}}));
  QCoro::waitFor(drops().fetchCloudFilesHistory());
  EXPECT_EQ(drops().cloudFiles().size(), 2);
  EXPECT_EQ(changes.size(), 4);

  // Items that are not a list keep the list too, and say why in the log.
  backend.on(kBusiness, QStringLiteral("cloud_files_list"), FakeReply::json({{"status", "ok"}, {"items", "none"}}));
  QCoro::waitFor(drops().fetchCloudFilesHistory());
  EXPECT_EQ(drops().cloudFiles().size(), 2);
  EXPECT_EQ(logLines.filter(QStringLiteral("[DesktopDropService] Error consultando historial Cloud: ")).size(), 1);
}

// The text element takes up no place. The 35 are counted over readable items, giving ids 1 to 35;
// counted over raw elements the last would be 34.
TEST_F(CloudFileService, AListingLongerThanAskedKeepsItsFirst35) {
  Json items = Json::array({"not a file"});
  for (int id = 1; id <= 100; ++id) items.push_back({{"id", id}, {"file_name", "r.pdf"}});
  backend.on(kBusiness, QStringLiteral("cloud_files_list"), FakeReply::json({{"status", "ok"}, {"items", items}}));
  QCoro::waitFor(drops().fetchCloudFilesHistory());
  const QList<IxaCloudFileItem> files = drops().cloudFiles();
  ASSERT_EQ(files.size(), 35);
  EXPECT_EQ(files.first().id, 1);
  EXPECT_EQ(files.last().id, 35);
}

// A new file is saved, opened, announced with its title, listed as unread and counted, all in one
// poll. The second poll gets the same id 7 and must change nothing.
TEST_F(CloudFileService, PollSavesANewPdfOnceAndAnnouncesIt) {
  answerPoll(Json::array({phoneFile(7, QStringLiteral("Ventas.pdf"), pdfBytes())}));
  poll();

  ASSERT_EQ(received.size(), 1);
  EXPECT_TRUE(received[0].success);
  EXPECT_EQ(receivedTitles, QStringList{QStringLiteral("Ventas del celular")});
  EXPECT_EQ(received[0].remoteUrl, QStringLiteral("https://files.example.pe/f.pdf"));
  EXPECT_EQ(filesIn(QStringLiteral("Desktop")), QStringList{QStringLiteral("Ventas.pdf")});
  EXPECT_EQ(opener->files, QStringList{path(QStringLiteral("Desktop/Ventas.pdf"))});
  EXPECT_EQ(drops().unreadCount(), 1);
  ASSERT_EQ(drops().cloudFiles().size(), 1);
  EXPECT_TRUE(drops().cloudFiles()[0].isUnread);

  poll();
  EXPECT_EQ(received.size(), 1);
  EXPECT_EQ(filesIn(QStringLiteral("Desktop")).size(), 1);

  drops().markAllRead();
  EXPECT_EQ(drops().unreadCount(), 0);
  EXPECT_FALSE(drops().cloudFiles()[0].isUnread);
  QSignalSpy changes(&drops(), &DesktopDropService::changed);
  drops().markAllRead();
  EXPECT_TRUE(changes.isEmpty());
}

// Item 7 is in the list before it arrives. The poll then marks that entry and gives it a path
// instead of adding another, and the count of unread files stays 0 although the entry's own flag
// is set.
TEST_F(CloudFileService, AListedFileThatArrivesIsFlaggedUnreadInPlaceWithoutCounting) {
  backend.on(kBusiness, QStringLiteral("cloud_files_list"),
             FakeReply::json({{"status", "ok"}, {"items", Json::array({{{"id", 7}, {"file_name", "Ventas.pdf"}}})}}));
  QCoro::waitFor(drops().fetchCloudFilesHistory());
  answerPoll(Json::array({phoneFile(7, QStringLiteral("Ventas.pdf"), pdfBytes())}));
  poll();
  ASSERT_EQ(drops().cloudFiles().size(), 1);
  EXPECT_TRUE(drops().cloudFiles()[0].isUnread);
  EXPECT_FALSE(drops().cloudFiles()[0].localFilePath.isEmpty());
  EXPECT_EQ(drops().unreadCount(), 0);
  EXPECT_EQ(received.size(), 1);
}

TEST_F(CloudFileService, AFileThatFailedToSaveIsTakenAtTheNextPoll) {
  // Desktop, Downloads and Documents are each made unusable, so no fallback is left: two folders
  // do not exist, and under /proc no folder can be created.
  folders->desktops = {path(QStringLiteral("missing"))};
  folders->downloads = path(QStringLiteral("missing"));
  folders->documents = QStringLiteral("/proc/ixa-documents");
  answerPoll(Json::array({phoneFile(7, QStringLiteral("Ventas.pdf"), pdfBytes())}));
  poll();
  EXPECT_TRUE(received.isEmpty());
  EXPECT_EQ(drops().unreadCount(), 0);

  folders->desktops = {path(QStringLiteral("Desktop"))};
  // The same reply offers id 7 again. A failed save must leave its id unremembered, or this poll
  // would pass the file over.
  poll();
  ASSERT_EQ(received.size(), 1);
  EXPECT_EQ(filesIn(QStringLiteral("Desktop")), QStringList{QStringLiteral("Ventas.pdf")});
}

// Five elements give three files. The bad base64 and the plain text are skipped without harm to
// the elements after them. Two files have no usable id, one with 0 and one with the key missing,
// so something else must tell them apart.
TEST_F(CloudFileService, UnreadableElementsAreSkippedAndFilesWithoutIdTakenOnce) {
  Json badBase64 = phoneFile(5, QStringLiteral("roto.pdf"), pdfBytes());
  badBase64["file_base64"] = "%%%not base64%%%";
  Json noId = phoneFile(0, QStringLiteral("sin_clave.pdf"), pdfBytes());
  noId.erase("id");
  noId["created_at"] = "2025-03-07 09:00:00";
  answerPoll(Json::array({phoneFile(0, QStringLiteral("sin_id.pdf"), pdfBytes()), "text", badBase64, noId,
                          phoneFile(6, QStringLiteral("bueno.pdf"), pdfBytes())}));
  poll();
  // The repeat matters for the files without an id: they are known again by other fields, the date
  // among them, since the same name with a new date counts as new below.
  poll();

  // Every readable file reaches the Desktop and the chat once, however often the store repeats it.
  EXPECT_EQ(filesIn(QStringLiteral("Desktop")),
            (QStringList{QStringLiteral("bueno.pdf"), QStringLiteral("sin_clave.pdf"), QStringLiteral("sin_id.pdf")}));
  EXPECT_EQ(received.size(), 3);
  EXPECT_EQ(drops().cloudFiles().size(), 3);
  EXPECT_EQ(drops().unreadCount(), 3);
  EXPECT_EQ(logLines.filter(QStringLiteral("ilegible: id 5")).size(), 1);

  // The same name sent again on another date is another file.
  noId["created_at"] = "2025-03-07 10:00:00";
  answerPoll(Json::array({noId}));
  poll();
  EXPECT_EQ(received.size(), 4);
}

struct ReceivedCase {
  const char* name;
  const char* sentName;
  QByteArray bytes;
  const char* savedName;  // empty: refused, nothing written
};

void PrintTo(const ReceivedCase& value, std::ostream* out) { *out << value.name; }

class CloudReceivedFile : public CloudFileService, public ::testing::WithParamInterface<ReceivedCase> {};

// The second poll gives the count checks their meaning: an accepted file is announced once and a
// refused one is logged once, though both are offered twice.
TEST_P(CloudReceivedFile, IsSavedOnlyAsAKnownKindUnderASafeName) {
  answerPoll(Json::array({phoneFile(12, QString::fromUtf8(GetParam().sentName), GetParam().bytes)}));
  poll();
  poll();
  const QString saved = QString::fromUtf8(GetParam().savedName);
  if (saved.isEmpty()) {
    EXPECT_TRUE(filesIn(QStringLiteral("Desktop")).isEmpty());
    EXPECT_TRUE(opener->files.isEmpty());
    EXPECT_TRUE(received.isEmpty());
    ASSERT_EQ(drops().cloudFiles().size(), 1);
    EXPECT_TRUE(drops().cloudFiles()[0].isRefused);
    EXPECT_EQ(logLines.filter(QStringLiteral("[DesktopDropService] Archivo de la nube rechazado: id 12")).size(), 1);
  } else {
    EXPECT_EQ(filesIn(QStringLiteral("Desktop")), QStringList{saved});
    // The test's root folder is searched too, hidden files included, for a name that wrote outside
    // the Desktop.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    EXPECT_EQ(received.size(), 1);
  }
}

// Three bytes a letter: a name of 200 of them is over twice what the file system takes.
const std::string kLongSentName = QStringLiteral("報").repeated(200).append(QStringLiteral(".pdf")).toStdString();
// 81 letters of three bytes are 243, and the extension makes 247, which fits the 255 bytes that
// common Linux file systems allow. The cut falls between two letters and the extension is kept.
const std::string kLongSavedName = QStringLiteral("報").repeated(81).append(QStringLiteral(".pdf")).toStdString();
const QByteArray kPng = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, '\0');
// A workbook is told from other zip files by the entry name xl/workbook.xml; PlainZip below begins
// with the same four bytes and is refused.
const QByteArray kXlsx = QByteArray("PK\x03\x04", 4) + QByteArray("....xl/workbook.xml....");

// The content decides the extension, and the sent name gives only the stem. A PDF sent as
// informe.pdf.exe is saved as informe.pdf, PNG bytes named foto.jpg become foto.png, and con, a
// reserved device name on Windows, gets an underscore. ProgramNamedPdf passes its length, 11,
// because its bytes hold a zero at which a plain conversion would stop. The c_str() pointers stay
// valid because the two long strings are constants of this namespace.
INSTANTIATE_TEST_SUITE_P(
    Files, CloudReceivedFile,
    ::testing::Values(ReceivedCase{"DotfileOutsideTheFolder", "../../.bashrc", pdfBytes(), "bashrc.pdf"},
                      ReceivedCase{"DoubleExtension", "informe.pdf.exe", pdfBytes(), "informe.pdf"},
                      ReceivedCase{"WindowsFolders", "C:\\Users\\ana\\cierre.PDF", pdfBytes(), "cierre.pdf"},
                      ReceivedCase{"DeviceName", "con", pdfBytes(), "_con.pdf"},
                      ReceivedCase{"PngNamedJpeg", "foto.jpg", kPng, "foto.png"},
                      ReceivedCase{"NameTooLongForTheDisk", kLongSentName.c_str(), pdfBytes(), kLongSavedName.c_str()},
                      ReceivedCase{"Workbook", "cuentas.xlsx", kXlsx, "cuentas.xlsx"},
                      ReceivedCase{"ProgramNamedPdf", "informe.pdf", QByteArray("MZ\x90\x00program", 11), ""},
                      ReceivedCase{"ScriptNamedPdf", "informe.pdf", QByteArray("#!/bin/sh\nrm -rf ~\n"), ""},
                      ReceivedCase{"PlainZip", "datos.xlsx", QByteArray("PK\x03\x04other.txt", 13), ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CloudFileService, ASecondFileOfTheSameNameNeverOverwritesTheFirst) {
  answerPoll(Json::array({phoneFile(1, QStringLiteral("Ventas.pdf"), pdfBytes()),
                          phoneFile(2, QStringLiteral("Ventas.pdf"), pdfBytes() + "2")}));
  poll();
  EXPECT_EQ(filesIn(QStringLiteral("Desktop")), (QStringList{QStringLiteral("Ventas (2).pdf"), QStringLiteral("Ventas.pdf")}));
}

// A file of megabytes is taken off the connection in pieces: what is saved is the file as sent,
// whether it arrived at once or a little at a time.
TEST_F(CloudFileService, ALargeDownloadIsSavedWholeHoweverItArrives) {
  QByteArray large = pdfBytes();
  // Each line holds its own number, so a piece lost, repeated or out of place changes the content.
  // The size reaches at least 2,662,400 bytes, over ten times the 256 KiB given to paced.
  for (int line = 0; large.size() < 2600 * 1024; ++line) large += QByteArray::number(line) + '\n';
  const FakeReply whole = FakeReply::raw(large, 200, "application/pdf");
  int copy = 0;
  for (const FakeReply& served : {whole, whole.paced(256 * 1024, 1)}) {
    backend.on(QString(), QString(), served);
    const ExportResult saved = download(listedItem(fileLink(QStringLiteral("Cierre%1.pdf").arg(++copy))));
    ASSERT_TRUE(saved.success) << saved.message.toStdString();
    QFile file(saved.filePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == large);
  }
}

TEST_F(CloudFileService, DownloadSavesAndRecordsTheCopyThenOpensItFromTheDesktop) {
  backend.on(QString(), QString(), FakeReply::raw(pdfBytes(), 200, "application/pdf"));
  const IxaCloudFileItem item = listedItem(fileLink(QStringLiteral("Cierre.pdf")));

  const ExportResult first = download(item);
  ASSERT_TRUE(first.success) << first.message.toStdString();
  EXPECT_EQ(filesIn(QStringLiteral("Desktop")), QStringList{QStringLiteral("Cierre.pdf")});
  ASSERT_EQ(drops().cloudFiles().size(), 1);
  EXPECT_EQ(drops().cloudFiles()[0].localFilePath, first.filePath);

  // The recorded item is passed this time. It has a local path, so the copy on disk is opened and
  // the request count stays at 1.
  const ExportResult again = download(drops().cloudFiles()[0]);
  EXPECT_EQ(again.message, QStringLiteral("Abriendo desde tu Escritorio: Cierre.pdf"));
  EXPECT_EQ(backend.requests().size(), 1);
  EXPECT_EQ(opener->files, (QStringList{first.filePath, first.filePath}));

  // A deleted copy is fetched again.
  QFile::remove(first.filePath);
  // The recorded path is not enough: the file must still exist, and since it was removed a second
  // request is made.
  EXPECT_TRUE(download(drops().cloudFiles()[0]).success);
  EXPECT_EQ(backend.requests().size(), 2);

  // A copy that could only go to Downloads is opened from there, and the message says so.
  QFile::remove(first.filePath);
  folders->desktops = {QStringLiteral("/proc")};
  const ExportResult elsewhere = download(drops().cloudFiles()[0]);
  EXPECT_EQ(elsewhere.filePath, path(QStringLiteral("Downloads/Cierre.pdf")));
  const QString downloads = QDir::toNativeSeparators(path(QStringLiteral("Downloads")));
  EXPECT_EQ(elsewhere.message, QStringLiteral("Guardado en la carpeta ") + downloads + QStringLiteral(": Cierre.pdf"));
  EXPECT_EQ(download(drops().cloudFiles()[0]).message,
            QStringLiteral("Abriendo desde la carpeta ") + downloads + QStringLiteral(": Cierre.pdf"));
}

struct DownloadFailureCase {
  const char* name;
  FakeReply reply;
  const char* messageStart;
};

void PrintTo(const DownloadFailureCase& value, std::ostream* out) { *out << value.name; }

class CloudDownloadFailure : public CloudFileService, public ::testing::WithParamInterface<DownloadFailureCase> {};

TEST_P(CloudDownloadFailure, LeavesNoFileBehind) {
  FakeReply reply = GetParam().reply;
  if (reply.status == 302) reply = FakeReply::redirect(QStringLiteral("http://127.0.0.2:%1/x.pdf").arg(backend.port()));
  backend.on(QString(), QString(), reply);
  const ExportResult result = download(listedItem(fileLink(QStringLiteral("Cierre.pdf"))));
  EXPECT_FALSE(result.success);
  EXPECT_TRUE(result.message.startsWith(QString::fromUtf8(GetParam().messageStart))) << result.message.toStdString();
  EXPECT_TRUE(QDir(path(QStringLiteral("Desktop"))).entryList(QDir::Files | QDir::Hidden).isEmpty());
  EXPECT_TRUE(opener->files.isEmpty());
}

// Truncated stops at 100 of the 609 bytes of pdfBytes(), so a short body must not pass as a file
// merely because its start is right. NotAKnownKind is a complete 200 reply whose content is a web
// page.
INSTANTIATE_TEST_SUITE_P(
    Replies, CloudDownloadFailure,
    ::testing::Values(
        DownloadFailureCase{"Truncated", FakeReply::raw(pdfBytes(), 200, "application/pdf").truncatedAt(100),
                            "Error al descargar archivo Cloud: "},
        DownloadFailureCase{"RedirectToAnotherOrigin", FakeReply::redirect(QString()), "Error al descargar archivo Cloud: redirección"},
        DownloadFailureCase{"NotFound", FakeReply::raw("no", 404), "No se pudo descargar desde DigitalOcean (HTTP 404)."},
        DownloadFailureCase{"NotAKnownKind", FakeReply::raw("<html>hola</html>", 200), "Este archivo no es un PDF"},
        DownloadFailureCase{"Stalled", FakeReply::raw(pdfBytes()).stalled(), "Error al descargar archivo Cloud: sin respuesta"}),
    [](const auto& info) { return std::string(info.param.name); });

// The link is judged before a connection is made, so no request reaches the back end. The message
// names only scheme and host, leaving the path out.
TEST_F(CloudFileService, DownloadLinksOutsideHttpsOrTheServerAreNeverFetched) {
  const ExportResult result = download(listedItem(QStringLiteral("http://files.example.pe/Cierre.pdf")));
  EXPECT_EQ(result.message, QStringLiteral("Error al descargar archivo Cloud: enlace no permitido (http://files.example.pe)"));
  EXPECT_EQ(download(listedItem(QString())).message, QStringLiteral("El archivo no tiene una URL pública disponible."));
  EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(CloudFileService, PollsRunOneAtATimeAndTheTimerStartsWithAListing) {
  backend.on(kBusiness, QStringLiteral("cloud_files_list"), FakeReply::json({{"status", "ok"}, {"items", Json::array()}}));
  // The delay keeps the first poll waiting for its reply while the second is started.
  backend.on(kBusiness, QStringLiteral("desktop_drop_poll"),
             FakeReply::json({{"status", "ok"}, {"files", Json::array()}}).withDelay(40));
  const auto ignore = [](const ExportResult&, const QString&) {};
  auto first = drops()._pollPendingDesktopFiles(ignore);
  auto second = drops()._pollPendingDesktopFiles(ignore);
  QCoro::waitFor(std::move(first));
  QCoro::waitFor(std::move(second));
  EXPECT_EQ(backend.requestsFor(QStringLiteral("desktop_drop_poll")).size(), 1);

  // From here the log holds only what the timer's start brings, which lets first() show that the
  // listing goes out before a poll.
  backend.clearRequests();
  drops().setPollIntervalMs(5);
  drops().startWindowsPolling(ignore);
  ASSERT_TRUE(QTest::qWaitFor([&] { return backend.requestsFor(QStringLiteral("desktop_drop_poll")).size() >= 2; }, kHangBoundMs));
  drops().stopWindowsPolling();
  EXPECT_EQ(backend.requests().first().actionType(), QStringLiteral("cloud_files_list"));
  EXPECT_FALSE(drops().isPollRunning());
}

}  // namespace

namespace {

// A's phone files, unread count and seen ids end with A's session: B, whose first listing fails,
// sees none of them, and a file that A had seen arrives for B as B's own.
TEST_F(CloudFileService, NothingOfTheUserWhoSignedOutReachesTheNextOne) {
  answerPoll(Json::array({phoneFile(7, QStringLiteral("Ventas.pdf"), pdfBytes())}));
  poll();
  ASSERT_EQ(drops().cloudFiles().size(), 1);
  ASSERT_EQ(drops().unreadCount(), 1);

  QCoro::waitFor(ProfileService::instance().logout());
  EXPECT_TRUE(drops().cloudFiles().isEmpty());
  EXPECT_EQ(drops().unreadCount(), 0);

  signIn(QStringLiteral("tok-beto"));
  // The listing fails, so an empty list afterwards cannot be the work of a reply that replaced A's
  // files.
  backend.on(kBusiness, QStringLiteral("cloud_files_list"), FakeReply::json({{"status", "error"}}, 503));
  QCoro::waitFor(drops().fetchCloudFilesHistory());
  EXPECT_TRUE(drops().cloudFiles().isEmpty());
  EXPECT_EQ(drops().unreadCount(), 0);

  // The id is 7 as before. Had A's seen ids outlived the session, the poll would pass the file
  // over and the count would stay 0.
  answerPoll(Json::array({phoneFile(7, QStringLiteral("Ventas.pdf"), pdfBytes())}));
  poll();
  EXPECT_EQ(drops().unreadCount(), 1);
}

// A listing that was out when its session ended lists nothing for the next one.
TEST_F(CloudFileService, AListingAnsweredAfterItsSessionEndedIsDropped) {
  const Json listing = {{"status", "ok"}, {"items", Json::array({{{"id", 9}, {"file_name", "De Ana.pdf"}}})}};
  // The handler ends the session between the request's arrival and its reply, so the order is the
  // same on each run and needs no delay.
  backend.on(kBusiness, QStringLiteral("cloud_files_list"), [this, listing](const FakeRequest&) {
    QCoro::waitFor(ProfileService::instance().logout());
    return FakeReply::json(listing);
  });
  QCoro::waitFor(drops().fetchCloudFilesHistory());
  EXPECT_TRUE(drops().cloudFiles().isEmpty());
  // The reply is dropped, but the loading mark must still be cleared, or it would stay on for the
  // next user.
  EXPECT_FALSE(drops().isLoadingHistory());
}

}  // namespace
