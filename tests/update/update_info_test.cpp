// Reading update descriptors, comparing versions and the texts of sizes and speeds.
#include "core/running_system.h"
#include "services/update/ixa_update_service.h"
#include "widgets/update/ixa_update_dialog_state.h"

#include <gtest/gtest.h>

namespace {

// Without a trailing slash, so that joining a relative address has to supply one.
const QString kBase = QStringLiteral("https://srv.example.pe");

// A descriptor as the server sends it and what must be read from it. The size 21500000 in a row
// stands for the default, so no row may use it as a size given by the descriptor.
struct DescriptorCase {
  const char* name;
  const char* json;
  const char* version;
  bool isNewer;
  const char* url;
  qint64 size;
};
void PrintTo(const DescriptorCase& c, std::ostream* os) { *os << c.name; }

class DescriptorTest : public ::testing::TestWithParam<DescriptorCase> {};

TEST_P(DescriptorTest, ReadsTheOffer) {
  const DescriptorCase& c = GetParam();
  // The descriptor is dereferenced unchecked, so each row's text must be a valid JSON object. The
  // system is left to its default; no row has a block for Linux, so the others are what gets read.
  const auto info = IxaUpdateInfo::fromJson(*JsonValues::parseObject(QByteArray(c.json)), kBase);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->version, QString::fromUtf8(c.version));
  EXPECT_EQ(info->isNewer, c.isNewer);
  EXPECT_EQ(info->downloadUrl, QString::fromUtf8(c.url));
  EXPECT_EQ(info->sizeBytes, c.size);
  // Only a size the descriptor gives bounds the download; the default is only shown.
  EXPECT_EQ(info->sizeAnnounced, c.size != 21500000);
}

// The rows compare against the running version 0.9.4 with build 68: build 69 of the same version
// is newer, build 70 of 0.9.3 is not, and "69b" counts as no higher build. A size is taken from
// the text "1048576" but not from the real number 1.5e7, which falls back to the default. An
// Android address is turned into an installer's, ixa.APK into ixa-Setup.exe. Only a lower-case
// scheme marks an address as absolute. A blank address stays empty instead of taking the default
// one.
INSTANTIATE_TEST_SUITE_P(
    Descriptors, DescriptorTest,
    ::testing::Values(
        DescriptorCase{"RelativeUrlAndSizeAsText",
                       R"({"status":"ok","app":"IXA","latest_version":" 0.9.5 ","windows":{"url":"/storage/updates/x.exe","size_bytes":"1048576"}})",
                       "0.9.5", true, "https://srv.example.pe/storage/updates/x.exe", 1048576},
        DescriptorCase{"HigherBuildOfTheSameVersion", R"({"latest_version":"0.9.4","version_code":69})", "0.9.4", true,
                       "https://srv.example.pe/storage/updates/Ixa-Asistente-Korvalis-Setup.exe", 21500000},
        // An older version is never offered, whatever its build.
        DescriptorCase{"OlderVersionWithHigherBuild", R"({"latest_version":"0.9.3","version_code":70})", "0.9.3", false,
                       "https://srv.example.pe/storage/updates/Ixa-Asistente-Korvalis-Setup.exe", 21500000},
        DescriptorCase{"SameVersionAndBuild", R"({"latest_version":"0.9.4","version_code":68})", "0.9.4", false,
                       "https://srv.example.pe/storage/updates/Ixa-Asistente-Korvalis-Setup.exe", 21500000},
        DescriptorCase{"BuildThatDoesNotParse", R"({"latest_version":"0.9.4","version_code":"69b"})", "0.9.4", false,
                       "https://srv.example.pe/storage/updates/Ixa-Asistente-Korvalis-Setup.exe", 21500000},
        DescriptorCase{"AndroidBlockWithApkInCapitals",
                       R"({"latest_version":"1.0","android":{"url":"https://cdn.example.pe/ixa.APK"}})", "1.0", true,
                       "https://cdn.example.pe/ixa-Setup.exe", 21500000},
        DescriptorCase{"WindowsBlockWinsOverAndroid",
                       R"({"windows":{"url":"w.exe"},"android":{"url":"a.apk"}})", "0.9.4", false,
                       "https://srv.example.pe/w.exe", 21500000},
        DescriptorCase{"AbsoluteHttpsUrlStays",
                       R"({"latest_version":"0.10","windows":{"url":"https://cdn.example.pe/i.exe"}})", "0.10", true,
                       "https://cdn.example.pe/i.exe", 21500000},
        DescriptorCase{"SchemeInCapitalsCountsAsRelative",
                       R"({"windows":{"url":"HTTPS://cdn.example.pe/i.exe"}})", "0.9.4", false,
                       "https://srv.example.pe/HTTPS://cdn.example.pe/i.exe", 21500000},
        DescriptorCase{"SizeAsARealNumber", R"({"windows":{"size_bytes":1.5e7}})", "0.9.4", false,
                       "https://srv.example.pe/storage/updates/Ixa-Asistente-Korvalis-Setup.exe", 21500000},
        DescriptorCase{"EmptyUrlStaysEmpty", R"({"windows":{"url":"  "}})", "0.9.4", false, "", 21500000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DescriptorReading, ABlockThatIsNotAnObjectFails) {
  // Null counts as a wrong block, unlike a missing one, which gives the defaults. In the last row
  // the bad Linux block fails the whole descriptor, although a usable Windows block stands beside
  // it.
  for (const char* json : {R"({"windows":"x"})", R"({"android":[1]})", R"({"windows":null})", R"({"linux":"x","windows":{}})"}) {
    SCOPED_TRACE(json);
    EXPECT_FALSE(IxaUpdateInfo::fromJson(*JsonValues::parseObject(QByteArray(json)), kBase).has_value());
  }
}

// The installer offered is the one for the system the check asked about, so the dialog's "Instalador
// Linux" is a Linux installer; a server that publishes only the others still gives its offer.
TEST(DescriptorReading, TheBlockOfTheRunningSystemWins) {
  using Kind = RunningSystem::Kind;
  // The Android block comes first, so a reader that took the first block would be caught. Only the
  // Linux block has a size, which tells it apart in the last check.
  const Json all = *JsonValues::parseObject(
      QByteArray(R"({"android":{"url":"a.apk"},"windows":{"url":"w.exe"},"linux":{"url":"l.sh","size_bytes":7},"macos":{"url":"m.pkg"}})"));
  // No block for Linux or macOS: both must then fall back to Windows, not to Android.
  const Json older = *JsonValues::parseObject(QByteArray(R"({"android":{"url":"a.apk"},"windows":{"url":"w.exe"}})"));
  // The descriptors are held by reference, so both must be declared before the table and outlive
  // it.
  const struct {
    Kind system;
    const Json& descriptor;
    const char* url;
  } cases[] = {{Kind::windows, all, "/w.exe"},   {Kind::gnuLinux, all, "/l.sh"}, {Kind::macos, all, "/m.pkg"},
               {Kind::gnuLinux, older, "/w.exe"}, {Kind::macos, older, "/w.exe"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(RunningSystem::name(c.system).toStdString() + " " + c.url);
    const auto info = IxaUpdateInfo::fromJson(c.descriptor, kBase, c.system);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->downloadUrl, kBase + QString::fromUtf8(c.url));
  }
  // Without a system argument the Linux block is read, as its size of 7 shows.
  EXPECT_EQ(IxaUpdateInfo::fromJson(all, kBase)->sizeBytes, 7);
}

TEST(DescriptorReading, DefaultsAndBuiltIn) {
  // An empty object is a valid descriptor and everything comes from defaults. The base ends in a
  // slash here, and the address expected below must not have it doubled.
  const auto info = IxaUpdateInfo::fromJson(Json::object(), kBase + QStringLiteral("/"));
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->releaseDate, QStringLiteral("2026-11-13"));
  EXPECT_TRUE(info->changelog.startsWith(QStringLiteral("• Sincronización en tiempo real")));
  // Two line breaks, so the default text has three lines.
  EXPECT_EQ(info->changelog.count(QLatin1Char('\n')), 2);
  EXPECT_EQ(info->downloadUrl, kBase + QStringLiteral("/storage/updates/Ixa-Asistente-Korvalis-Setup.exe"));

  const IxaUpdateInfo builtIn = IxaUpdateInfo::builtIn(kBase);
  EXPECT_EQ(builtIn.version, QStringLiteral("0.9.4"));
  // The built-in information carries the running version itself, so it can never offer an update.
  EXPECT_FALSE(builtIn.isNewer);
  EXPECT_TRUE(builtIn.changelog.contains(QStringLiteral("(0 tokens)")));
}

TEST(VersionComparison, AgainstTheRunningVersion) {
  const std::pair<const char*, int> cases[] = {
      {"0.10", 1}, {"0.9.5", 1}, {"v1", 1}, {"1.0.0-beta", 1}, {"0.9.4", 0}, {"0.9.4.0", 0},
      {"0.9.3", -1}, {"", -1}, {"0.9", -1}, {"0.09.4", 0},
  };
  for (const auto& [version, expected] : cases) {
    // The result is seen from the given version: 1 when it is newer than the running one, -1 when
    // it is older.
    EXPECT_EQ(IxaUpdateService::compareVersions(QString::fromUtf8(version)), expected) << version;
  }
}

TEST(UpdateTexts, SizesAndSpeeds) {
  // The units are powers of 1024: 21500000 / 1048576 is 20.504, shown with one decimal, and 700000
  // / 1024 is 683.6, rounded to 684. So 500 bytes round down to 0 KB, while zero and negative
  // sizes give 0 MB.
  EXPECT_EQ(IxaUpdateDialogState::_formatBytes(21500000), QStringLiteral("20.5 MB"));
  EXPECT_EQ(IxaUpdateDialogState::_formatBytes(700000), QStringLiteral("684 KB"));
  EXPECT_EQ(IxaUpdateDialogState::_formatBytes(500), QStringLiteral("0 KB"));
  EXPECT_EQ(IxaUpdateDialogState::_formatBytes(0), QStringLiteral("0 MB"));
  EXPECT_EQ(IxaUpdateDialogState::_formatBytes(-5), QStringLiteral("0 MB"));

  // The arguments are bytes and milliseconds: 3000000 bytes in 2000 ms are 1500000 a second, or
  // 1.43 MB. With no time elapsed the answer is 0 KB/s, not a division by zero.
  EXPECT_EQ(IxaUpdateService::speedText(3000000, 2000), QStringLiteral("1.4 MB/s"));
  EXPECT_EQ(IxaUpdateService::speedText(600000, 1000), QStringLiteral("586 KB/s"));
  EXPECT_EQ(IxaUpdateService::speedText(600000, 0), QStringLiteral("0 KB/s"));
}

TEST(UpdateTexts, NameTheSystemTheProgramRunsOn) {
  using Kind = RunningSystem::Kind;
  // The fields are the texts shown for a system, except the last, which is the lower-case word
  // used to ask the server.
  struct Case {
    Kind kind;
    const char* name;
    const char* installer;
    const char* button;
    const char* asked;
  };
  for (const Case& c : {Case{Kind::windows, "Windows", "Windows (.exe)", "Actualizar a v0.9.5 (.exe)", "windows"},
                        Case{Kind::gnuLinux, "Linux", "Linux", "Actualizar a v0.9.5", "linux"},
                        Case{Kind::macos, "macOS", "macOS", "Actualizar a v0.9.5", "macos"}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunningSystem::name(c.kind), QString::fromUtf8(c.name));
    EXPECT_EQ(RunningSystem::installer(c.kind), QString::fromUtf8(c.installer));
    // Only Windows gets an extension added; for the other systems the label must come back
    // unchanged.
    EXPECT_EQ(RunningSystem::withInstallerExtension(QStringLiteral("Actualizar a v0.9.5"), c.kind), QString::fromUtf8(c.button));
    EXPECT_EQ(RunningSystem::updatePlatform(c.kind), QString::fromUtf8(c.asked));
  }
  // Holds only where the tests run on Linux, which the defaults used elsewhere in these tests also
  // rely on.
  EXPECT_EQ(RunningSystem::current(), Kind::gnuLinux);
}

TEST(UpdateTexts, InstallerNameStaysInItsFolderAndNamesItsSystem) {
  using Kind = RunningSystem::Kind;
  EXPECT_EQ(IxaUpdateService::installerFileName(QStringLiteral("0.9.5"), Kind::windows),
            QStringLiteral("Ixa-Asistente-Korvalis-v0.9.5-Setup.exe"));
  // Without a system the name is the Linux one, with its own ending.
  EXPECT_EQ(IxaUpdateService::installerFileName(QStringLiteral("0.9.5")),
            QStringLiteral("Ixa-Asistente-Korvalis-v0.9.5-Linux-Setup.sh"));
  // Slash, backslash and colon each become an underscore while the dots stay. With no separator
  // left, ".." is just part of a name and can't lead out of the download folder.
  EXPECT_EQ(IxaUpdateService::installerFileName(QStringLiteral("../../x\\y:z")),
            QStringLiteral("Ixa-Asistente-Korvalis-v.._.._x_y_z-Linux-Setup.sh"));
}

}  // namespace
