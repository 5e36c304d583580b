// The per-user preferences file when what is on disk cannot be read.
#include "core/damaged_data.h"
#include "core/preferences_store.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

// 512 bytes of garbage in front of a readable file, as a failing disk or a stray write leaves it;
// they open a section header that never closes, which the reader cannot take.
QByteArray damaged() {
  QByteArray garbage("[");
  for (int i = 1; i < 512; ++i) {
    const char byte = char((i * 37 + 11) % 256);
    garbage.append(byte == '\n' || byte == '\r' || byte == ']' ? '?' : byte);
  }
  return garbage + "\n[General]\nixa_dark_mode_v3=true\nixa_team_store=kept\n";
}

class PreferencesStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { DamagedData::instance().resetForTests(); }
  void TearDown() override { DamagedData::instance().resetForTests(); }

  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("preferences.ini"));
};

TEST_F(PreferencesStoreTest, ADamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
  writeAll(path, damaged());
  {
    SettingsPreferencesStore store(path);
    EXPECT_TRUE(store.readable());
    EXPECT_TRUE(store.keys().isEmpty());
    EXPECT_TRUE(store.setBool(QStringLiteral("ixa_dark_mode_v3"), false));
  }
  EXPECT_EQ(readAll(path + QStringLiteral(".damaged")), damaged());
  EXPECT_EQ(SettingsPreferencesStore(path).getBool(QStringLiteral("ixa_dark_mode_v3")), false);

  const QList<DamagedData::Notice> told = DamagedData::instance().takePending();
  ASSERT_EQ(told.size(), 1);
  EXPECT_EQ(told[0].title, QStringLiteral("Preferencias restablecidas"));
  EXPECT_TRUE(told[0].message.contains(path + QStringLiteral(".damaged"))) << told[0].message.toStdString();

  // Damaged again in the same run: an earlier copy is never written over, and the user was told already.
  writeAll(path, damaged() + "again");
  EXPECT_TRUE(SettingsPreferencesStore(path).setString(QStringLiteral("ixa_voice_profile"), QStringLiteral("ejecutivo")));
  EXPECT_EQ(readAll(path + QStringLiteral(".damaged")), damaged());
  EXPECT_EQ(readAll(path + QStringLiteral(".damaged-2")), damaged() + "again");
  EXPECT_TRUE(DamagedData::instance().takePending().isEmpty());
}

TEST_F(PreferencesStoreTest, ADamagedFileThatCannotBeMovedIsNeverWrittenOver) {
  writeAll(path, damaged());
  writeAll(path + QStringLiteral(".damaged"), "an earlier copy");
  for (int copy = 2; copy <= 100; ++copy) writeAll(path + QStringLiteral(".damaged-%1").arg(copy), "an earlier copy");

  SettingsPreferencesStore store(path);
  EXPECT_FALSE(store.readable());
  EXPECT_FALSE(store.setBool(QStringLiteral("ixa_dark_mode_v3"), false));
  EXPECT_FALSE(store.remove(QStringLiteral("ixa_team_store")));
  EXPECT_EQ(readAll(path), damaged());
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

}  // namespace
