// Streaming the installer into the private folder: progress, cancel, short and silent bodies,
// sizes beyond the announced one and refused addresses. Nothing here may start an installer.
#include "support/full_disk.h"
#include "update_fixture.h"
#include "support/hang_bound.h"

#include <QFileInfo>

namespace {

// Only the owner may enter, list or write it.
bool isPrivate(const QString& folder) {
  // QFile::Permissions here are Qt's own flags, not the octal mode; the execute flag on a folder
  // is the right to enter it.
  const QFile::Permissions permissions = QFileInfo(folder).permissions();
  const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                    QFile::WriteOther | QFile::ExeOther;
  const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
  // Both halves are needed: the first refuses any right for group or others, the second wants all
  // three owner rights. A folder the owner could only read and enter would pass the first and fail
  // the second.
  return (permissions & others) == 0 && (permissions & owner) == owner;
}

// A repeating a to z pattern, so byte 26 is 'a' again. The content depends only on the size, and
// no signature ever matches it: tests that use it end before a start.
QByteArray bytes(int size) {
  QByteArray data(size, '\0');
  for (int i = 0; i < size; ++i) data[i] = char('a' + i % 26);
  return data;
}

// Runs the updater with no public key, so even a complete download is refused at the verification
// step. The check that nothing started sits in TearDown, so it covers every test built on this
// class, the parameterised ones included.
class UpdateDownloadTest : public UpdateTest {
 protected:
  // The checks come before the base TearDown, while the service and its recorded starter are still
  // in place. They also run after a test that stopped at a failed ASSERT.
  void TearDown() override {
    EXPECT_TRUE(starter->starts.isEmpty());
    EXPECT_EQ(ended, 0);
    UpdateTest::TearDown();
  }
  // A download that must end before verification: the key is taken away so nothing could start.
  void SetUp() override {
    UpdateTest::SetUp();
    AppSettings::instance().overrideUpdatePublicKey(QByteArray());
  }
};

TEST_F(UpdateDownloadTest, ReportsEachChunkIntoAPrivateFolder) {
  // 300 KiB in pieces of 64 KiB makes four full pieces and a last one of 44 KiB, hence the five
  // reports expected below. More are accepted, since one piece may arrive in several reads.
  const QByteArray body = bytes(300 * 1024);
  const DownloadRecord record = download(offerServing(FakeReply::raw(body, 200, "application/octet-stream").paced(64 * 1024, 5),
                                                      body.size()));
  // An ASSERT, because last() further down needs a list that is not empty.
  ASSERT_GE(record.progress.size(), 5);
  qint64 previous = 0;
  for (const auto& step : record.progress) {
    // Strictly greater, starting from 0: a report without new bytes, or the same count told twice,
    // fails.
    EXPECT_GT(step.received, previous);
    previous = step.received;
    EXPECT_EQ(step.total, body.size());
    // The fraction runs from 0 to 1 and is not a percentage: after 65536 of 307200 bytes it is
    // about 0.213.
    EXPECT_DOUBLE_EQ(step.fraction, double(step.received) / body.size());
    EXPECT_TRUE(step.speed.endsWith(QStringLiteral("B/s"))) << step.speed.toStdString();
  }
  // The last report must reach the full size; the loop alone would also accept a download that
  // stops reporting early.
  EXPECT_EQ(record.progress.last().received, body.size());
  EXPECT_EQ(record.downloaded, 1);
  // Only the first three texts are compared, in order; whatever the failing start reports
  // afterwards is left open.
  EXPECT_EQ(record.statuses.mid(0, 3),
            (QStringList{QStringLiteral("Conectando con el servidor de Korvalis..."),
                         QStringLiteral("Descargando Ixa v0.9.5..."), QStringLiteral("Abriendo instalador de Linux...")}));
  // Without a key the verified start fails closed: the file is gone.
  ASSERT_EQ(record.errors.size(), 1);
  EXPECT_TRUE(record.errors[0].startsWith(QStringLiteral("No se pudo ejecutar el instalador de Linux: falta la clave")));
  EXPECT_TRUE(leftFiles().isEmpty());
  EXPECT_TRUE(isPrivate(downloads));
}

TEST_F(UpdateDownloadTest, CancelMidwayStopsAndLeavesNoFile) {
  // 400 KiB in pieces of 32 KiB needs 13 pieces, so a cancel at the third report leaves most of
  // the body unsent.
  const QByteArray body = bytes(400 * 1024);
  auto token = std::make_shared<IxaUpdateCancelToken>();
  const DownloadRecord record =
      download(offerServing(FakeReply::raw(body).paced(32 * 1024, 5), body.size()), token, [token](DownloadRecord& r) {
        // This runs inside the progress callback, after the report was added to the record. The
        // count is 3 only once, and the check for exactly 3 below shows that no report follows the
        // cancel.
        if (r.progress.size() == 3) token->cancel();
      });
  EXPECT_EQ(record.progress.size(), 3);
  EXPECT_EQ(record.errors, QStringList{QStringLiteral("Descarga cancelada por el usuario.")});
  EXPECT_EQ(record.downloaded, 0);
  EXPECT_TRUE(leftFiles().isEmpty());
}

// The edge of cancelling: all 102400 bytes have arrived, but the download has not yet been
// declared finished. The cancel must still win, so onDownloaded stays uncalled and the complete
// file is removed.
TEST_F(UpdateDownloadTest, CancelAfterTheLastChunkStillCancels) {
  const QByteArray body = bytes(100 * 1024);
  auto token = std::make_shared<IxaUpdateCancelToken>();
  const DownloadRecord record = download(offerServing(FakeReply::raw(body), body.size()), token,
                                         [token, size = body.size()](DownloadRecord& r) {
                                           if (r.progress.last().received == size) token->cancel();
                                         });
  EXPECT_EQ(record.progress.last().received, body.size());
  EXPECT_EQ(record.errors, QStringList{QStringLiteral("Descarga cancelada por el usuario.")});
  EXPECT_EQ(record.downloaded, 0);
  EXPECT_TRUE(leftFiles().isEmpty());
}

// The server waits long before its next piece: a cancel does not wait for it.
TEST_F(UpdateDownloadTest, ACancelEndsTheDownloadAtOnceWhileTheServerWaits) {
  // The fixture's download() returns only at the end, so it can't cancel from outside a progress
  // report. This test starts the coroutine itself and cancels from the test body while no data is
  // arriving.
  constexpr int kPiece = 32 * 1024;
  const QByteArray body = bytes(4 * kPiece);
  // The pause between pieces is twice the bound used for the waits below. A download that noticed
  // the cancel only with the next piece would miss that bound, so finishing in time proves that
  // the cancel interrupted the wait.
  const IxaUpdateInfo info = offerServing(FakeReply::raw(body).paced(kPiece, 2 * kHangBoundMs), body.size());
  auto token = std::make_shared<IxaUpdateCancelToken>();
  DownloadRecord record;
  bool finished = false;
  // The coroutine reaches its captures through this lambda object, so the lambda is kept in a
  // named local instead of being called as a temporary. The record and the flag are captured by
  // reference and must outlive the download too.
  const auto run = [&]() -> QCoro::Task<void> {
    co_await updates().downloadAndInstall(token, record.callbacks(), info);
    finished = true;
  };
  // A QCoro task starts running at the call and goes on without being awaited; the returned task
  // is dropped and the flag tells when it has ended.
  run();
  // Waits, with the event loop running, until exactly the first piece has been reported. From then
  // on the server is in its long pause, which is the moment the cancel has to hit.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !record.progress.isEmpty() && record.progress.last().received == kPiece; }, kHangBoundMs));
  token->cancel();
  EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, kHangBoundMs));
  EXPECT_EQ(record.errors, QStringList{QStringLiteral("Descarga cancelada por el usuario.")});
  EXPECT_EQ(record.downloaded, 0);
  EXPECT_TRUE(leftFiles().isEmpty());
}

// One way a download can fail: what the server answers, the size the offer announces, and how the
// error text must begin. The two sizes are separate so that a row can make them disagree.
struct FailedDownload {
  const char* name;
  FakeReply reply;
  qint64 announced;
  // Only the beginning of the text, because some messages go on with the fake server's port and
  // the rest of the address.
  const char* messageStart;
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages,
// instead of a dump of the struct's bytes.
void PrintTo(const FailedDownload& c, std::ostream* os) { *os << c.name; }

class FailedDownloadTest : public UpdateDownloadTest, public ::testing::WithParamInterface<FailedDownload> {};

TEST_P(FailedDownloadTest, EndsInAnErrorWithNothingLeft) {
  // The reply and the announced size go in together; the rows differ in nothing else.
  const DownloadRecord record = download(offerServing(GetParam().reply, GetParam().announced));
  ASSERT_EQ(record.errors.size(), 1);
  EXPECT_TRUE(record.errors[0].startsWith(QString::fromUtf8(GetParam().messageStart))) << record.errors[0].toStdString();
  EXPECT_EQ(record.downloaded, 0);
  EXPECT_TRUE(leftFiles().isEmpty());
}

// The numbers in the texts follow from the rows: 150 KiB is 153600 of 204800 bytes, and 300 KiB is
// 307200 against an announced 102400. With a Content-Length the excess is known from the head and
// the message gives the size; without one it shows only as bytes arrive, so no size is given. The
// loop row redirects to the very path offerServing uses, so it leads back to itself. Port 9 on
// localhost is another origin than 127.0.0.1.
INSTANTIATE_TEST_SUITE_P(
    Downloads, FailedDownloadTest,
    ::testing::Values(
        FailedDownload{"ShorterThanItsLength", FakeReply::raw(bytes(200 * 1024)).truncatedAt(150 * 1024), 200 * 1024,
                       "Error al descargar la actualización: la descarga quedó incompleta (153600 de 204800 bytes)"},
        FailedDownload{"SilentMidway", FakeReply::raw(bytes(200 * 1024)).stalledAfter(50 * 1024), 200 * 1024,
                       "Error al descargar la actualización: el servidor dejó de enviar datos"},
        FailedDownload{"SilentFromTheStart", FakeReply::raw(bytes(1024)).stalled(), 1024,
                       "Error al descargar la actualización: el servidor dejó de enviar datos"},
        FailedDownload{"LengthBeyondTheAnnouncedSize", FakeReply::raw(bytes(300 * 1024)), 100 * 1024,
                       "Error al descargar la actualización: el archivo (307200 bytes) es más grande de lo anunciado"},
        FailedDownload{"UnannouncedLengthGrowingTooLarge", FakeReply::raw(bytes(300 * 1024)).withoutLength(), 100 * 1024,
                       "Error al descargar la actualización: el archivo es más grande de lo anunciado"},
        FailedDownload{"NotPublished", FakeReply::raw("missing", 404), 1024,
                       "El archivo de actualización aún no está publicado en http://127.0.0.1:"},
        // A refusal is told as one: the installer may well be published.
        FailedDownload{"RefusedAsUnauthorised", FakeReply::raw("no", 401), 1024,
                       "El servidor de Korvalis no permitió descargar el instalador de http://127.0.0.1:"},
        FailedDownload{"RefusedAsForbidden", FakeReply::raw("no", 403), 1024,
                       "El servidor de Korvalis no permitió descargar el instalador de http://127.0.0.1:"},
        FailedDownload{"RedirectToAnotherOrigin", FakeReply::redirect(QStringLiteral("http://localhost:9/x.exe")), 1024,
                       "La dirección de descarga http://127.0.0.1:"},
        FailedDownload{"RedirectLoopOnTheSameServer", FakeReply::redirect(QStringLiteral("/storage/updates/test.exe")), 1024,
                       "Error al descargar la actualización: el servidor redirige la descarga una y otra vez sin entregarla"}),
    [](const auto& info) { return std::string(info.param.name); });

// The table above checks only how this message begins; here the whole text is compared, with the
// full address and the status.
TEST_F(UpdateDownloadTest, NotPublishedNamesTheUrlAndStatus) {
  const IxaUpdateInfo info = offerServing(FakeReply::raw("missing", 404), 1024);
  const DownloadRecord record = download(info);
  EXPECT_EQ(record.errors, QStringList{QStringLiteral("El archivo de actualización aún no está publicado en ") +
                                       info.downloadUrl + QStringLiteral(" (HTTP 404).")});
}

TEST_F(UpdateDownloadTest, ARedirectToAnotherServerIsSaidSoAndNotFollowed) {
  const IxaUpdateInfo info = offerServing(FakeReply::redirect(QStringLiteral("http://localhost:9/x.exe")), 1024);
  const DownloadRecord record = download(info);
  EXPECT_EQ(record.errors, QStringList{QStringLiteral("La dirección de descarga ") + info.downloadUrl +
                                       QStringLiteral(" se movió a otro servidor y, por seguridad, no se siguió.")});
}

// Without a size in the descriptor, the server's Content-Length is the size, up to 1 GB. The body
// here is cut short after the head: what matters is whether the head was taken.
TEST_F(UpdateDownloadTest, WithoutAnAnnouncedSizeTheServersLengthCountsUpToOneGigabyte) {
  // The first length is above the 21500000 bytes set in the offer and still accepted, up to the
  // cut after 1024 bytes. So a size not marked as announced sets no bound. The second length is
  // past the limit and refused.
  struct Case {
    qint64 length;
    const char* error;
  } cases[] = {
      {45'000'000, "Error al descargar la actualización: la descarga quedó incompleta (1024 de 45000000 bytes)"},
      {1'100'000'000,
       "Error al descargar la actualización: el archivo (1100000000 bytes) supera el límite de 1 GB de un instalador"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    // The automatic length is switched off so that the header added by hand is the one that
    // counts, though only 1024 bytes follow it.
    FakeReply reply = FakeReply::raw(bytes(1024)).withoutLength();
    reply.headers.append({"Content-Length", QByteArray::number(c.length)});
    IxaUpdateInfo info = offerServing(reply, 21500000);
    info.sizeAnnounced = false;
    const DownloadRecord record = download(info);
    EXPECT_EQ(record.errors, QStringList{QString::fromUtf8(c.error)});
    // Only the accepted length must show progress, with the header's value as the total.
    if (c.length < 1'000'000'000) {
      ASSERT_FALSE(record.progress.isEmpty());
      EXPECT_EQ(record.progress.last().total, c.length);
    }
  }
}

TEST_F(UpdateDownloadTest, WithoutAnyLengthTheFractionStaysZero) {
  const QByteArray body = bytes(128 * 1024);
  // The offer stays marked as announced with a size of 0, and the 128 KiB body still completes: 0
  // means unknown here, not a bound of zero bytes.
  const DownloadRecord record = download(offerServing(FakeReply::raw(body).withoutLength().paced(32 * 1024, 5), 0));
  ASSERT_FALSE(record.progress.isEmpty());
  for (const auto& step : record.progress) {
    EXPECT_EQ(step.total, 0);
    // With a total of 0 the fraction must be exactly 0.0, never the result of a division by zero.
    EXPECT_EQ(step.fraction, 0.0);
  }
  EXPECT_EQ(record.progress.last().received, body.size());
  EXPECT_EQ(record.downloaded, 1);
}

TEST_F(UpdateDownloadTest, RefusedAddressesNeverReachTheNetwork) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "No se encontró la URL de descarga del instalador."},
      {"http://updates.example.pe/x.exe", "Error al descargar la actualización: la dirección no es segura"},
      {"ftp://127.0.0.1/x.exe", "Error al descargar la actualización: la dirección no es segura"},
  };
  for (const auto& [url, message] : cases) {
    SCOPED_TRACE(url);
    IxaUpdateInfo info = offer();
    info.downloadUrl = QString::fromUtf8(url);
    const DownloadRecord record = download(info);
    ASSERT_EQ(record.errors.size(), 1);
    EXPECT_TRUE(record.errors[0].startsWith(QString::fromUtf8(message))) << record.errors[0].toStdString();
  }
  // Checked once after the loop, so it covers all three addresses.
  EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(UpdateDownloadTest, AFolderOpenToOthersIsMadePrivateAndAnOldFileReplaced) {
  ASSERT_TRUE(QDir().mkpath(downloads));
  // Qt's flags use one hex digit each for owner, user, group and others, so 0x7777 gives everyone
  // full rights.
  QFile::setPermissions(downloads, QFile::Permissions(0x7777));
  // The name must be the one the updater builds for version 0.9.5 on Linux; otherwise the old file
  // would not be in the way of the new one.
  QFile old(downloads + QStringLiteral("/Ixa-Asistente-Korvalis-v0.9.5-Linux-Setup.sh"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old partial");
  old.close();
  const QByteArray body = bytes(1024);
  download(offerServing(FakeReply::raw(body), body.size()));
  EXPECT_TRUE(isPrivate(downloads));
  // Neither the old content nor the new file remains, as the missing key removes the download at
  // the end.
  EXPECT_TRUE(leftFiles().isEmpty());
}

// A download folder the updater will not use is named with its whole path, so the user can find it.
TEST_F(UpdateDownloadTest, AFolderThatCannotBeUsedIsNamedByItsPath) {
  // The link points to a real folder beside the download folder, so a refusal is due to the link
  // itself and not to a missing target.
  const QString elsewhere = QFileInfo(downloads).absolutePath() + QStringLiteral("/elsewhere");
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "a link" : "a file");
    // One call takes away a file or a link, the other a folder, so each round starts with the path
    // free.
    QFile::remove(downloads);
    QDir(downloads).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(downloads).absolutePath()));
    if (link) {
      ASSERT_TRUE(QFile::link(elsewhere, downloads));
    } else {
      // Opening creates an empty file, and leaving the block closes it; a plain file then stands
      // where the folder should be.
      QFile file(downloads);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QByteArray body = bytes(1024);
    const DownloadRecord record = download(offerServing(FakeReply::raw(body), body.size()));
    ASSERT_EQ(record.errors.size(), 1);
    EXPECT_TRUE(record.errors[0].contains(QDir::toNativeSeparators(downloads))) << record.errors[0].toStdString();
  }
  QFile::remove(downloads);
}

// A small installer reaches the disk only when the file is put in place: a disk that refuses it
// then ends the download with the reason, never with a check of an empty file.
TEST_F(UpdateDownloadTest, AFullDiskEndsTheDownloadSayingWhy) {
  for (const int size : {1024, 300 * 1024}) {
    SCOPED_TRACE(size);
    const IxaUpdateInfo info = offerServing(FakeReply::raw(bytes(size)), size);
    DownloadRecord record;
    {
      // The full disk lasts only for this block, so the checks below run with writing restored.
      // The record is declared outside to survive it.
      const FullDisk full;
      record = download(info);
    }
    ASSERT_EQ(record.errors.size(), 1);
    // The text is compared only up to "no se pudo", since the two sizes may fail at different
    // steps; the ending must be the system's reason in both.
    EXPECT_TRUE(record.errors[0].startsWith(QStringLiteral("Error al descargar la actualización: no se pudo ")))
        << record.errors[0].toStdString();
    EXPECT_TRUE(record.errors[0].endsWith(QString::fromUtf8(FullDisk::reason()))) << record.errors[0].toStdString();
    EXPECT_EQ(record.downloaded, 0);
    EXPECT_TRUE(leftFiles().isEmpty());
  }
}

// A version no version looks like still names a file the disk takes, and is shown cut.
TEST_F(UpdateDownloadTest, AVersionTooLongForAFileNameIsCut) {
  const QByteArray body = bytes(1024);
  IxaUpdateInfo info = offerServing(FakeReply::raw(body), body.size());
  // Six characters and 294 more make 300, beyond the 255 bytes that common Linux file systems
  // allow for a name.
  info.version = QStringLiteral("0.9.5-") + QString(294, u'x');
  const DownloadRecord record = download(info);
  EXPECT_EQ(record.downloaded, 1);
  ASSERT_GE(record.statuses.size(), 2);
  // Entry 1, because entry 0 is the connecting message. The shown version keeps 16 characters and
  // an ellipsis; the three dots after it belong to the message.
  EXPECT_EQ(record.statuses[1], QStringLiteral("Descargando Ixa v0.9.5-xxxxxxxxxx…..."));
  // Without a key the verified start fails closed, after the whole file was written.
  ASSERT_EQ(record.errors.size(), 1);
  EXPECT_TRUE(record.errors[0].startsWith(QStringLiteral("No se pudo ejecutar el instalador de Linux: falta la clave")))
      << record.errors[0].toStdString();
}

}  // namespace
