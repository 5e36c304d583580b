// Verifying and starting the downloaded installer: only the stand-in's genuine, signed installer
// under the configured key is started, with its arguments, and the application then ends.
#include "update_fixture.h"

#include <QFileInfo>

namespace {

const QString kSignature = StandInUpdate::installerPath() + QStringLiteral(".sig");

TEST_F(UpdateTest, AGenuineInstallerIsStartedAndTheApplicationEnds) {
  const DownloadRecord record = download(offer());
  EXPECT_TRUE(record.errors.isEmpty()) << record.errors.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(record.downloaded, 1);
  ASSERT_EQ(starter->starts.size(), 1);
  const auto& start = starter->starts[0];
  EXPECT_EQ(start.program, downloads + QStringLiteral("/Ixa-Asistente-Korvalis-v0.9.5-Linux-Setup.sh"));
  EXPECT_EQ(start.arguments, (QStringList{QStringLiteral("/CLOSEAPPLICATIONS"), QStringLiteral("/RESTARTAPPLICATIONS")}));
  EXPECT_EQ(start.bytes, StandInUpdate::installerScript());
  EXPECT_TRUE(QFileInfo(start.program).permissions() & QFile::ExeOwner);
  // It starts only once its signature has been checked, and says so meanwhile.
  EXPECT_EQ(record.statuses.mid(record.statuses.size() - 3),
            (QStringList{QStringLiteral("Verificando la firma del instalador..."), QStringLiteral("Iniciando instalador de Linux..."),
                         QStringLiteral("Cerrando Ixa para completar la instalación...")}));
  EXPECT_EQ(record.verified, 1);
  EXPECT_EQ(ended, 1);
}

struct Refusal {
  const char* name;
  // Changes the published road before the download.
  std::function<void(FakeBackend&)> tamper;
  // The key setting; nullopt keeps the stand-in's.
  std::optional<QByteArray> key;
  const char* reason;
};
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class RefusalTest : public UpdateTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusalTest, NothingStartsAndTheFileIsRemoved) {
  if (GetParam().tamper) GetParam().tamper(backend);
  if (GetParam().key) AppSettings::instance().overrideUpdatePublicKey(*GetParam().key);
  const DownloadRecord record = download(offer());
  EXPECT_EQ(record.downloaded, 1);
  EXPECT_EQ(record.errors, QStringList{QStringLiteral("No se pudo ejecutar el instalador de Linux: ") +
                                       QString::fromUtf8(GetParam().reason)});
  EXPECT_TRUE(starter->starts.isEmpty());
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(record.verified, 0);
  EXPECT_FALSE(record.statuses.contains(QStringLiteral("Iniciando instalador de Linux...")));
  EXPECT_TRUE(QDir(downloads).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Installers, RefusalTest,
    ::testing::Values(
        Refusal{"TamperedInstaller",
                [](FakeBackend& backend) {
                  QByteArray changed = StandInUpdate::installerScript();
                  changed.replace("exit 0", "rm -rf");
                  backend.onPath(StandInUpdate::installerPath(), FakeReply::raw(changed));
                },
                std::nullopt, "la firma no corresponde al instalador descargado"},
        Refusal{"SignatureOfOtherBytes",
                [](FakeBackend& backend) { backend.onPath(kSignature, FakeReply::raw(QByteArray(64, '\x11'))); },
                std::nullopt, "la firma no corresponde al instalador descargado"},
        Refusal{"NoSignature", [](FakeBackend& backend) { backend.onPath(kSignature, FakeReply::raw("", 404)); },
                std::nullopt, "la firma del instalador falta o no es válida"},
        Refusal{"SignatureNotOfEd25519Size",
                [](FakeBackend& backend) { backend.onPath(kSignature, FakeReply::raw("firma")); }, std::nullopt,
                "la firma del instalador falta o no es válida"},
        Refusal{"NoKey", {}, QByteArray(),
                "falta la clave pública de actualizaciones (IXA_UPDATE_PUBLIC_KEY), no se puede comprobar la firma"},
        Refusal{"AnotherPublishersKey", {}, QByteArray("11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo="), "la firma no corresponde al instalador descargado"},
        Refusal{"KeyThatIsNoKey", {}, QByteArray("not-a-key"), "la clave pública de actualizaciones no es válida"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a Content-Length a dropped connection looks like the end of the file: one short of its
// announced size that fails its check is said to be cut, not forged.
TEST_F(UpdateTest, AnInstallerCutShortWithoutALengthIsSaidToBeIncomplete) {
  const QByteArray whole = StandInUpdate::installerScript();
  const qsizetype half = whole.size() / 2;
  backend.onPath(StandInUpdate::installerPath(), FakeReply::raw(whole).withoutLength().truncatedAt(int(half)));
  const DownloadRecord record = download(offer());
  EXPECT_EQ(record.errors, QStringList{QStringLiteral("Error al descargar la actualización: la descarga quedó incompleta (%1 de %2 bytes)")
                                           .arg(half)
                                           .arg(whole.size())});
  EXPECT_TRUE(starter->starts.isEmpty());
  EXPECT_TRUE(QDir(downloads).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A signature that never arrives is a network problem, not a missing or forged signature; the
// installer is still removed unstarted.
TEST_F(UpdateTest, ASignatureThatNeverArrivesIsToldAsANetworkProblem) {
  backend.onPath(kSignature, FakeReply::raw(QByteArray(64, '\x11')).stalled());
  const DownloadRecord record = download(offer());
  ASSERT_EQ(record.errors.size(), 1);
  EXPECT_TRUE(record.errors[0].startsWith(QStringLiteral("Error al descargar la actualización: no se pudo descargar la "
                                                         "firma del instalador: el servidor dejó de enviar datos")))
      << record.errors[0].toStdString();
  EXPECT_TRUE(starter->starts.isEmpty());
  EXPECT_TRUE(QDir(downloads).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A server that answers the signature's request with an error or a refusal has not said the
// signature is missing or forged: a gateway's time-out is told as such.
class SignatureNotServed : public UpdateTest, public ::testing::WithParamInterface<int> {};

TEST_P(SignatureNotServed, IsToldAsTheServersAnswerNotAsAForgery) {
  backend.onPath(kSignature, FakeReply::raw("<html>error</html>", GetParam(), "text/html"));
  const DownloadRecord record = download(offer());
  ASSERT_EQ(record.errors.size(), 1);
  EXPECT_TRUE(record.errors[0].startsWith(QStringLiteral("Error al descargar la actualización: no se pudo descargar la "
                                                         "firma del instalador: ")))
      << record.errors[0].toStdString();
  EXPECT_TRUE(record.errors[0].contains(QStringLiteral("(HTTP %1)").arg(GetParam()))) << record.errors[0].toStdString();
  EXPECT_TRUE(starter->starts.isEmpty());
  EXPECT_TRUE(QDir(downloads).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Installers, SignatureNotServed, ::testing::Values(504, 502, 500, 429, 403, 401));

TEST_F(UpdateTest, AStartThatFailsKeepsTheApplicationRunning) {
  starter->refuse = QStringLiteral("permiso denegado");
  const DownloadRecord record = download(offer());
  EXPECT_EQ(record.errors, QStringList{QStringLiteral("No se pudo ejecutar el instalador de Linux: permiso denegado")});
  EXPECT_EQ(ended, 0);
}

TEST_F(UpdateTest, APemKeyIsAcceptedToo) {
  // The same key in its PEM form: the raw key after the fixed prefix of an Ed25519 public key.
  const QByteArray der = QByteArray::fromHex("302a300506032b6570032100") + QByteArray::fromBase64(publicKey);
  AppSettings::instance().overrideUpdatePublicKey("-----BEGIN PUBLIC KEY-----\n" + der.toBase64() +
                                                  "\n-----END PUBLIC KEY-----\n");
  download(offer());
  EXPECT_EQ(starter->starts.size(), 1);
}

}  // namespace
