#include "platform/sound_player.h"
#include "theme/ixa_theme.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Every sound a player may be asked for is compiled into the application as a PCM WAV file.
TEST(SoundAssets, EveryEffectIsAShortPcmWave) {
  IxaTheme::loadAssets();
  ASSERT_EQ(soundEffectAssets().size(), 8);
  for (const QString& asset : soundEffectAssets()) {
    QFile file(QStringLiteral(":/") + asset);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << asset.toStdString();
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("RIFF") && bytes.mid(8, 8) == "WAVEfmt ") << asset.toStdString();
    EXPECT_EQ(bytes.mid(20, 2), QByteArray("\x01\x00", 2)) << asset.toStdString() << " is not PCM";
    EXPECT_LT(bytes.size(), 64 * 1024) << asset.toStdString();
  }
}

}  // namespace
