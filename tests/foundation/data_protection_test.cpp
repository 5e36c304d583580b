/*
 * Seals byte strings under a key file in a temporary folder and checks that they come back
 * unchanged through that key, and that damaged, foreign or clear input yields no value. A second
 * object built on the same path stands for a later run, so it must find the key the first one left
 * on disk. The tests also inspect that file directly for its size and permissions.
 */
#include "platform/data_protection.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class DataProtectionTest : public ::testing::Test {
 protected:
  QString keyPath(const QString& name = QStringLiteral("protection.key")) const { return _dir.filePath(name); }

  // GoogleTest builds a new fixture for each test and the folder is deleted with it, so no key
  // passes from one test to another.
  QTemporaryDir _dir;
};

TEST_F(DataProtectionTest, RoundTripsWithoutClearTextAndMakesAPrivateKey) {
  KeyFileDataProtection protection(keyPath());
  const QByteArray profile = QByteArrayLiteral(R"({"token":"tok-SECRET-123","userName":"Ñandú 😀"})");
  // The explicit length 4 keeps the bytes after the leading NUL, which would otherwise end the
  // string at once.
  for (const QByteArray& clear : {QByteArray(), profile, QByteArray("\0\1\2\xff", 4)}) {
    const auto sealed = protection.protect(clear);
    ASSERT_TRUE(sealed.has_value());
    EXPECT_TRUE(DataProtection::isProtected(*sealed));
    EXPECT_EQ(protection.unprotect(*sealed), clear);
  }
  const auto sealed = protection.protect(profile);
  ASSERT_TRUE(sealed.has_value());
  EXPECT_FALSE(sealed->contains("SECRET"));
  EXPECT_NE(protection.protect(profile), sealed);  // a fresh nonce every time

  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(keyPath()).constData(), &info), 0);
  // The mask drops the file type bits of st_mode, leaving read and write for the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_size, 32);

  // The next run reads the same key back.
  KeyFileDataProtection nextRun(keyPath());
  EXPECT_EQ(nextRun.unprotect(*sealed), profile);
}

TEST_F(DataProtectionTest, AnythingButIntactProtectedTextOfThisKeyFails) {
  KeyFileDataProtection protection(keyPath());
  const auto sealed = protection.protect(QByteArrayLiteral(R"({"token":"abc"})"));
  ASSERT_TRUE(sealed.has_value());
  const qsizetype prefixSize = sealed->indexOf(':') + 1;

  QByteArray flipped = *sealed;
  // Choosing the letter by the present one guarantees a change: 'A' becomes 'B', anything else
  // becomes 'A'.
  flipped[prefixSize + 20] = flipped[prefixSize + 20] == 'A' ? 'B' : 'A';
  const auto otherUser = KeyFileDataProtection(keyPath(QStringLiteral("other.key"))).protect("{}");
  ASSERT_TRUE(otherUser.has_value());

  // The clear text must stay first, because rejected[0] is used again below.
  const std::vector<QByteArray> rejected{
      QByteArrayLiteral(R"({"token":"abc"})"),  // clear text of an earlier version
      flipped,
      sealed->left(sealed->size() - 4),
      sealed->left(prefixSize + 8),
      sealed->left(prefixSize) + "not base64 !!",
      QByteArray("ixa-protected-v2:") + sealed->mid(prefixSize),
      *otherUser,
  };
  for (const QByteArray& bytes : rejected)
    EXPECT_FALSE(protection.unprotect(bytes).has_value()) << bytes.constData();
  EXPECT_FALSE(DataProtection::isProtected(rejected[0]));
}

TEST_F(DataProtectionTest, AKeyOthersMayReadIsNarrowedToItsOwner) {
  const auto sealed = KeyFileDataProtection(keyPath()).protect("{\"token\":\"abc\"}");
  ASSERT_TRUE(sealed.has_value());
  const QByteArray path = QFile::encodeName(keyPath());
  ASSERT_EQ(::chmod(path.constData(), 0644), 0);

  // A new object has to read the key from disk, so this covers both that the old key still works
  // and that its mode is narrowed.
  EXPECT_EQ(KeyFileDataProtection(keyPath()).unprotect(*sealed), QByteArray("{\"token\":\"abc\"}"));
  struct stat info {};
  ASSERT_EQ(::stat(path.constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A damaged key is never used nor written over: it is kept aside, whole, and a new one is made.
TEST_F(DataProtectionTest, ADamagedKeyIsKeptAsideAndReplaced) {
  // One is 5 bytes and the other 40, on either side of the 32 a key has.
  for (const QByteArray& damaged : {QByteArray("short"), QByteArray(40, 'k')}) {
    SCOPED_TRACE(damaged.size());
    // Clears what the previous round left, so the second case starts without a key or a kept copy.
    QFile::remove(keyPath());
    QFile::remove(keyPath() + QStringLiteral(".damaged"));
    QFile key(keyPath());
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.write(damaged);
    // Closing flushes the buffered bytes, so the damaged content is on disk before it is read.
    key.close();
    KeyFileDataProtection protection(keyPath());

    const auto sealed = protection.protect("{\"token\":\"abc\"}");
    ASSERT_TRUE(sealed.has_value());
    EXPECT_EQ(protection.takeReplacedKey(), keyPath() + QStringLiteral(".damaged"));
    // The path is handed over once; a second call finds nothing.
    EXPECT_EQ(protection.takeReplacedKey(), std::nullopt);
    QFile aside(keyPath() + QStringLiteral(".damaged"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), damaged);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(keyPath()).constData(), &info), 0);
    EXPECT_EQ(info.st_size, 32);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The next run reads the new key.
    KeyFileDataProtection nextRun(keyPath());
    EXPECT_EQ(nextRun.unprotect(*sealed), QByteArray("{\"token\":\"abc\"}"));
    EXPECT_EQ(nextRun.takeReplacedKey(), std::nullopt);
  }
}

TEST_F(DataProtectionTest, NoKeyFolderMeansNoProtection) {
  // The parent folders do not exist, so no key can be stored, and protect must return no value.
  KeyFileDataProtection protection(_dir.filePath(QStringLiteral("missing/folder/protection.key")));
  EXPECT_FALSE(protection.protect("{}").has_value());
}

}  // namespace
