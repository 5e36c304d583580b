#include "mascot/ixa_3d_painter.h"
#include "mascot/mascot_renderer.h"
#include "widgets/mascot/audio_waveform_widget.h"
#include "services/team/agent_eye_theme.h"
#include "widgets/mascot/ixa_mascot_widget.h"

#include <QApplication>
#include <QDir>
#include <QPainterPath>
#include <gtest/gtest.h>

namespace {

constexpr double kSize = 200;

QPoint probe(const MascotPainterFields& fields, const QImage& image, double x, double y, double z) {
  const ProjectedPt p = projectPt2D(computeMascotFramePose(fields).pose, {fields.yaw, fields.pitch},
                                    mascotCanvasSize(kSize, false), x, y, z);
  return QPoint(int(p.x * image.devicePixelRatio()), int(p.y * image.devicePixelRatio()));
}

TEST(MascotPixelTest, FaceIsDarkAndBluishLeafIsGreenAndEyesGlowInTheirColour) {
  MascotRenderer renderer;
  MascotPainterFields fields;
  fields.time = 0.5;
  const QImage image = renderer.render(fields, kSize, 1);

  const QColor face = image.pixelColor(probe(fields, image, 0, 0.8, 0.62));
  EXPECT_LT(face.red(), 40);
  EXPECT_LT(face.green(), 40);
  EXPECT_GE(face.blue(), face.red());

  const QColor leaf = image.pixelColor(probe(fields, image, -0.62, 0.7, 0.25));
  EXPECT_GT(leaf.green(), leaf.red() + 40);
  EXPECT_GT(leaf.green(), leaf.blue());

  const QColor cyanEye = image.pixelColor(probe(fields, image, -0.264, 1.222, 0.58));
  EXPECT_GT(cyanEye.blue(), cyanEye.red() + 60);
  fields.eyeColor = 0xFFFF3030;
  const QImage red = renderer.render(fields, kSize, 1);
  const QColor redEye = red.pixelColor(probe(fields, red, -0.264, 1.222, 0.58));
  EXPECT_GT(redEye.red(), redEye.blue() + 60);
}

TEST(MascotViewTest, TickerRunsOnlyWhileTheWindowIsShownAndNotMinimised) {
  QWidget window;
  auto* mascot = new IxaMascotWidget(MascotState::idle, 120, &window);
  EXPECT_FALSE(mascot->isTicking());
  window.show();
  QApplication::processEvents();
  EXPECT_TRUE(mascot->isTicking());
  window.setWindowState(Qt::WindowMinimized);
  QApplication::processEvents();
  EXPECT_FALSE(mascot->isTicking());
  window.setWindowState(Qt::WindowNoState);
  QApplication::processEvents();
  EXPECT_TRUE(mascot->isTicking());
  window.hide();
  QApplication::processEvents();
  EXPECT_FALSE(mascot->isTicking());
}

TEST(MascotViewTest, BoxFollowsTheFormAndRendersAFigure) {
  IxaMascotWidget mascot(MascotState::speaking, 200);
  EXPECT_EQ(mascot.size(), QSize(232, 224));
  mascot.setCompact(true);
  EXPECT_EQ(mascot.size(), QSize(248, 252));
  mascot.setCompact(false);
  const QImage shot = mascot.grab().toImage();
  const QString dir = QDir::temp().filePath(QStringLiteral("ixa_mascot_shots"));
  QDir().mkpath(dir);
  shot.save(dir + QStringLiteral("/speaking.png"));
  EXPECT_GT(qAlpha(shot.pixel(shot.width() / 2, shot.height() / 2)), 0);
}

TEST(MascotEyeThemeTest, SetterClampsBrightnessAndKeepsABlankExpression) {
  IxaMascotWidget::setAgentEyeTheme(0xFF112233, 1.2, QStringLiteral("  Calm "));
  EXPECT_EQ(IxaMascotWidget::agentEyeExpression(), QStringLiteral("calm"));
  IxaMascotWidget::setAgentEyeTheme(std::nullopt, 5.0, QStringLiteral("   "));
  EXPECT_EQ(IxaMascotWidget::agentEyeColor(), std::nullopt);
  EXPECT_EQ(IxaMascotWidget::agentEyeBrightness(), 2.0);
  EXPECT_EQ(IxaMascotWidget::agentEyeExpression(), QStringLiteral("calm"));
  IxaMascotWidget::setAgentEyeTheme(std::nullopt, 0.1, QStringLiteral("bean"));
  EXPECT_EQ(IxaMascotWidget::agentEyeBrightness(), 0.5);
  IxaMascotWidget::setAgentEyeTheme(std::nullopt, 1.0, QStringLiteral("bean"));
}

TEST(MascotEyeThemeTest, TheCompanyThemeReachesEveryMascotAndTheSetterWritesIt) {
  // The team service applies the company's eyes to the shared theme.
  AgentEyeTheme::set(QColor(0xF4, 0x72, 0xB6), 1.4, QStringLiteral("happy"));
  EXPECT_EQ(IxaMascotWidget::agentEyeColor(), std::optional<quint32>(0xFFF472B6));
  EXPECT_DOUBLE_EQ(IxaMascotWidget::agentEyeBrightness(), 1.4);
  EXPECT_EQ(IxaMascotWidget::agentEyeExpression(), QStringLiteral("happy"));
  const quint64 revision = AgentEyeTheme::revision();
  IxaMascotWidget::setAgentEyeTheme(0xFF112233, 1.0, QStringLiteral("bean"));
  EXPECT_EQ(AgentEyeTheme::color(), QColor(0x11, 0x22, 0x33));
  EXPECT_GT(AgentEyeTheme::revision(), revision);
  AgentEyeTheme::resetForTests();
  EXPECT_EQ(IxaMascotWidget::agentEyeExpression(), QStringLiteral("bean"));
}

TEST(AudioWaveformTest, AmplitudeFollowsTheModeAndWavesArePinnedAtBothEnds) {
  EXPECT_DOUBLE_EQ(AudioWaveformWidget::amplitude(false, false, 0.7, 1), 6);
  EXPECT_DOUBLE_EQ(AudioWaveformWidget::amplitude(true, true, 1, 1), 34);
  EXPECT_DOUBLE_EQ(AudioWaveformWidget::amplitude(false, true, 0, 0), 14);
  EXPECT_DOUBLE_EQ(AudioWaveformWidget::amplitude(false, true, 0, M_PI / 4), 26);

  const QPainterPath wave = AudioWaveformWidget::wavePath(360, 24, 39.1, 2.6, 1.3);
  EXPECT_EQ(wave.elementCount(), 181);
  EXPECT_NEAR(wave.elementAt(0).y, 24, 1e-9);
  EXPECT_NEAR(wave.elementAt(180).y, 24, 1e-9);
}

}  // namespace
