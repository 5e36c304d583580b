// The per-user preferences file when what is on disk cannot be read.
#include "core/app_paths.h"
#include "core/damaged_data.h"
#include "core/preferences_store.h"
#include "support/full_disk.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <rapidcheck/gtest.h>
#include <tuple>

#include <sys/stat.h>

namespace {

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// What a failing disk or a stray write leaves in a file that was readable.
const QByteArray kReadable = "[General]\nixa_dark_mode_v3=true\nixa_team_store=kept\n";

// 512 bytes of garbage that open a section header which never closes.
QByteArray unclosedHeader() {
  QByteArray garbage("[");
  for (int i = 1; i < 512; ++i) {
    const char byte = char((i * 37 + 11) % 256);
    garbage.append(byte == '\n' || byte == '\r' || byte == ']' ? '?' : byte);
  }
  return garbage + "\n" + kReadable;
}

// Garbage in front of the first section, one "key=value" look-alike per line, so only the bytes
// themselves give it away.
QByteArray bytesInFront() {
  QByteArray garbage;
  for (int i = 1; i < 256; ++i) {
    const char byte = char((i * 53 + 7) % 256);
    garbage.append(byte == '\n' || byte == '\r' || byte == '[' || byte == ';' ? '?' : byte);
    if (i % 16 == 0) garbage.append("=1\n");
  }
  return "k" + garbage + "=1\n" + kReadable;
}

// A line inside a section that is neither a key nor a comment; the reader meets it only when
// that section is first read.
QByteArray garbledLine() { return "[General]\nixa_dark_mode_v3=true\nixa_team_st\x01\x02\nixa_team_store=kept\n"; }

struct DamageCase {
  const char* name;
  QByteArray (*bytes)();
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class PreferencesStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { DamagedData::instance().resetForTests(); }
  void TearDown() override { DamagedData::instance().resetForTests(); }

  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("preferences.ini"));
};

class DamagedPreferences : public PreferencesStoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedPreferences, AreKeptAsideWholeAndTheStoreStartsEmpty) {
  const QByteArray damaged = GetParam().bytes();
  writeAll(path, damaged);
  {
    SettingsPreferencesStore store(path);
    EXPECT_TRUE(store.readable());
    EXPECT_TRUE(store.keys().isEmpty());
    EXPECT_EQ(store.getString(QStringLiteral("ixa_team_store")), std::nullopt);
    EXPECT_TRUE(store.setBool(QStringLiteral("ixa_dark_mode_v3"), false));
    EXPECT_TRUE(store.setString(QStringLiteral("ixa_voice_profile"), QStringLiteral("clara")));
  }
  EXPECT_EQ(readAll(path + QStringLiteral(".damaged")), damaged);
  SettingsPreferencesStore again(path);
  EXPECT_EQ(again.getBool(QStringLiteral("ixa_dark_mode_v3")), false);
  EXPECT_EQ(again.getString(QStringLiteral("ixa_voice_profile")), QStringLiteral("clara"));

  const QList<DamagedData::Notice> told = DamagedData::instance().takePending();
  ASSERT_EQ(told.size(), 1);
  EXPECT_EQ(told[0].title, QStringLiteral("Preferencias restablecidas"));
  // Where the copy went, so a user finds it: the file and where its folder is, not the folder's name alone.
  const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
  EXPECT_TRUE(told[0].message.contains(QStringLiteral("(preferences.ini.damaged) en la carpeta «") + folder + QStringLiteral("»")))
      << told[0].message.toStdString();
}

const DamageCase kDamage[] = {
    {"UnclosedSectionHeader", unclosedHeader},
    {"BytesInFrontOfTheFile", bytesInFront},
    {"GarbledLineInsideASection", garbledLine},
};
INSTANTIATE_TEST_SUITE_P(Kinds, DamagedPreferences, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferencesStoreTest, DamageAgainInTheSameRunKeepsEveryCopyAndTellsOnce) {
  writeAll(path, garbledLine());
  SettingsPreferencesStore(path).setBool(QStringLiteral("ixa_dark_mode_v3"), false);
  ASSERT_EQ(DamagedData::instance().takePending().size(), 1);

  writeAll(path, unclosedHeader());
  EXPECT_TRUE(SettingsPreferencesStore(path).setString(QStringLiteral("ixa_voice_profile"), QStringLiteral("ejecutivo")));
  EXPECT_EQ(readAll(path + QStringLiteral(".damaged")), garbledLine());
  EXPECT_EQ(readAll(path + QStringLiteral(".damaged-2")), unclosedHeader());
  EXPECT_TRUE(DamagedData::instance().takePending().isEmpty());
}

// A write answers for itself: one that failed earlier does not make the next one fail.
TEST_F(PreferencesStoreTest, EachWriteReportsWhatHappenedToIt) {
  SettingsPreferencesStore store(path);
  ASSERT_TRUE(store.setString(QStringLiteral("ixa_voice_profile"), QStringLiteral("clara")));
  // A folder where the file should be: nothing can be written there.
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(QDir().mkdir(path));
  EXPECT_FALSE(store.setString(QStringLiteral("ixa_voice_profile"), QStringLiteral("ejecutivo")));
  ASSERT_TRUE(QDir().rmdir(path));
  EXPECT_TRUE(store.setString(QStringLiteral("ixa_voice_profile"), QStringLiteral("ejecutivo")));
  EXPECT_TRUE(store.remove(QStringLiteral("ixa_voice_profile")));
  EXPECT_TRUE(store.setBool(QStringLiteral("ixa_dark_mode_v3"), true));
  EXPECT_EQ(SettingsPreferencesStore(path).getBool(QStringLiteral("ixa_dark_mode_v3")), true);
  EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".damaged")));
}

TEST_F(PreferencesStoreTest, ADamagedFileThatCannotBeMovedIsNeverWrittenOver) {
  writeAll(path, garbledLine());
  writeAll(path + QStringLiteral(".damaged"), "an earlier copy");
  for (int copy = 2; copy <= 100; ++copy) writeAll(path + QStringLiteral(".damaged-%1").arg(copy), "an earlier copy");

  SettingsPreferencesStore store(path);
  EXPECT_FALSE(store.readable());
  EXPECT_FALSE(store.setBool(QStringLiteral("ixa_dark_mode_v3"), false));
  EXPECT_FALSE(store.remove(QStringLiteral("ixa_team_store")));
  EXPECT_EQ(readAll(path), garbledLine());
}

// The folder holds the protection key and the preferences: nobody else may even list it.
TEST_F(PreferencesStoreTest, TheSettingsFolderIsMadeForItsOwnerOnly) {
  const QByteArray before = qgetenv("IXA_CONFIG_DIR");
  const QString folder = dir.filePath(QStringLiteral("config/korvalis-ixa"));
  qputenv("IXA_CONFIG_DIR", folder.toUtf8());
  const QString made = AppPaths::configDir();
  qputenv("IXA_CONFIG_DIR", before);

  EXPECT_EQ(made, folder);
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// Services store the same value over and over (a team poll every few seconds): the file is written
// only when something in it changes.
TEST_F(PreferencesStoreTest, StoringTheValueAlreadyThereLeavesTheFileAlone) {
  SettingsPreferencesStore store(path);
  const QString key = QStringLiteral("ixa_team_seen_7");
  ASSERT_TRUE(store.setString(key, QStringLiteral("{\"12\":340}")));
  const QDateTime old = QDateTime::currentDateTime().addDays(-3);
  auto ageFile = [&] {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
  };
  ageFile();

  EXPECT_TRUE(store.setString(key, QStringLiteral("{\"12\":340}")));
  EXPECT_EQ(QFileInfo(path).lastModified(), old);

  EXPECT_TRUE(store.setString(key, QStringLiteral("{\"12\":341}")));
  EXPECT_NE(QFileInfo(path).lastModified(), old);
  EXPECT_EQ(SettingsPreferencesStore(path).getString(key), QStringLiteral("{\"12\":341}"));
}

// What the file holds counts, not what this store read earlier: another instance may have
// written the key since.
TEST_F(PreferencesStoreTest, AValueAnotherInstanceChangedIsStoredAgain) {
  const QString key = QStringLiteral("ixa_voice_profile");
  SettingsPreferencesStore store(path);
  ASSERT_TRUE(store.setString(key, QStringLiteral("ejecutivo")));
  // Another process writes the file.
  writeAll(path, "[General]\nixa_voice_profile=clara\n");
  EXPECT_TRUE(store.setString(key, QStringLiteral("ejecutivo")));
  EXPECT_EQ(SettingsPreferencesStore(path).getString(key), QStringLiteral("ejecutivo"));
}

// What the store reads is what its file holds: a write or a removal the disk refuses changes
// neither, so a sign-out that could not remove the session still finds it to record as ended.
RC_GTEST_PROP(PreferencesStoreModel, ReadsWhatTheFileHoldsWhateverTheDiskRefused, ()) {
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("preferences.ini"));
  SettingsPreferencesStore store(file);
  std::map<QString, QString> held;
  const QStringList keys{QStringLiteral("ixa_user_profile_v2"), QStringLiteral("ixa_dark_mode_v3")};
  // Each step: remove or write, which key, which value, and whether the disk is full meanwhile.
  const auto steps = *rc::gen::container<std::vector<std::tuple<bool, int, int, bool>>>(rc::gen::tuple(
      rc::gen::arbitrary<bool>(), rc::gen::inRange(0, 2), rc::gen::inRange(0, 3), rc::gen::arbitrary<bool>()));
  for (const auto& [removal, keyAt, value, full] : steps) {
    const QString& key = keys.at(keyAt);
    const QString text = QString::number(value);
    bool done = false;
    {
      std::optional<FullDisk> disk;
      if (full) disk.emplace();
      done = removal ? store.remove(key) : store.setString(key, text);
    }
    // Only a change needs the disk.
    const bool changes = removal ? held.count(key) > 0 : held.count(key) == 0 || held.at(key) != text;
    RC_ASSERT(done == (!full || !changes));
    if (done && removal) held.erase(key);
    if (done && !removal) held[key] = text;
    SettingsPreferencesStore reread(file);
    for (const QString& k : keys) {
      const std::optional<QString> expected = held.count(k) ? std::optional<QString>(held.at(k)) : std::nullopt;
      RC_ASSERT(store.getString(k) == expected);
      RC_ASSERT(store.contains(k) == expected.has_value());
      RC_ASSERT(reread.getString(k) == expected);
    }
  }
}

}  // namespace
