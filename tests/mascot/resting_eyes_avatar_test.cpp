/*
 * Checks that an avatar's movement follows from the loop time and a phase hashed from its id, and
 * that the widget ticks only while it is shown. The tests work outwards: first the hash and the
 * phase, then the blink curve, the values handed to the painter, the pixels that painter leaves,
 * and last the widget with its badge. The final test also writes a sheet of faces to the temporary
 * directory.
 */
#include "widgets/mascot/ixa_resting_eyes_avatar.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>
#include <numbers>

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

TEST(RestingEyesAvatarTest, PhaseOffsetIsTheSameInEveryRun) {
  // FNV-1a values written down once: a seeded hash would change them from run to run.
  struct Case {
    const char* id;
    int hundredths;
  };
  for (const Case& c : {Case{"billing", 92}, Case{"purchases", 43}, Case{"collections", 54}, Case{"cashier", 30},
                        Case{"", 61}}) {
    SCOPED_TRACE(c.id);
    // An id's phase is a whole number of hundredths of a turn: 92 for "billing" is 0.92 x 2 pi,
    // about 5.78. The hash expected below for the same id ends in the same two digits.
    EXPECT_DOUBLE_EQ(IxaRestingEyesAvatar::phaseOffsetFor(QString::fromUtf8(c.id)), c.hundredths / 100.0 * kTwoPi);
  }
  EXPECT_EQ(IxaRestingEyesAvatar::stableTextHash(QStringLiteral("billing")), 1097859292u);
}

TEST(RestingEyesAvatarTest, BlinksOncePerLoopShiftedByThePhase) {
  // The blink takes 0.08 of the loop: it is exactly zero up to 0.88, full at 0.92 and zero again
  // from 0.96.
  EXPECT_EQ(IxaRestingEyesAvatar::blinkAmount(0.5, 0), 0.0);
  EXPECT_EQ(IxaRestingEyesAvatar::blinkAmount(0.88, 0), 0.0);
  EXPECT_NEAR(IxaRestingEyesAvatar::blinkAmount(0.92, 0), 1.0, 1e-12);
  EXPECT_EQ(IxaRestingEyesAvatar::blinkAmount(0.96, 0), 0.0);
  // An offset of a quarter turn moves the blink a quarter of the loop earlier, wrapping round.
  EXPECT_NEAR(IxaRestingEyesAvatar::blinkAmount(0.67, kTwoPi / 4), 1.0, 1e-9);
  // 0.92 plus the quarter turn is 1.17, which wraps to 0.17, well outside the blink.
  EXPECT_EQ(IxaRestingEyesAvatar::blinkAmount(0.92, kTwoPi / 4), 0.0);
}

TEST(RestingEyesAvatarTest, SameIdMovesInStepOthersOutOfStep) {
  const QColor cyan = QColor::fromRgba(0xFF00E5FF);
  IxaRestingEyesAvatar a(cyan, 40, QStringLiteral("billing"), 1, QStringLiteral("bean"), true);
  IxaRestingEyesAvatar b(cyan, 40, QStringLiteral("billing"), 1, QStringLiteral("bean"), true);
  IxaRestingEyesAvatar c(cyan, 40, QStringLiteral("cashier"), 1, QStringLiteral("bean"), true);
  EXPECT_EQ(a.painterAt(0.3), b.painterAt(0.3));
  EXPECT_TRUE(a.painterAt(0.3).shouldRepaint(c.painterAt(0.3)));
  const IxaShieldLeafEyesPainter frame = a.painterAt(0.25);
  // The sum is not wrapped to one turn: 0.25 + 0.92 is 1.17 turns. The gaze takes the cosine of
  // half this angle, so dropping a whole turn would flip its sign.
  const double phi = kTwoPi * 0.25 + a.phaseOffset();
  EXPECT_DOUBLE_EQ(frame.phase, phi);
  EXPECT_DOUBLE_EQ(frame.brightness, 0.85 + 0.22 * std::sin(2 * phi));
  EXPECT_DOUBLE_EQ(frame.gazeY, 0.25 * std::cos(phi / 2));
  // A new id later changes the badge, never the phase.
  a.setPersonaId(QStringLiteral("cashier"));
  EXPECT_EQ(a.painterAt(0.3), b.painterAt(0.3));
}

QImage paintFrame(IxaShieldLeafEyesPainter frame, int side) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  frame.paint(painter, QSizeF(side, side));
  return image;
}

TEST(RestingEyesAvatarTest, ExpressionNamesAreTrimmedAndLowerCasedAndUnknownOnesAreBeans) {
  // Both pictures are made from the same still values, so a difference between them can come only
  // from the expression.
  IxaShieldLeafEyesPainter frame{QColor::fromRgba(0xFF00E5FF), 1, QStringLiteral("happy"), 0, 0, 0, 0, false};
  const QImage happy = paintFrame(frame, 54);
  frame.expression = QStringLiteral("  HAPPY ");
  EXPECT_EQ(paintFrame(frame, 54), happy);
  frame.expression = QStringLiteral("bean");
  const QImage bean = paintFrame(frame, 54);
  EXPECT_NE(bean, happy);
  for (const char* other : {"auto", "", "sleepy"}) {
    frame.expression = QString::fromUtf8(other);
    EXPECT_EQ(paintFrame(frame, 54), bean) << other;
  }
  // Leaf green at the side of the shield, a bright eye in the eye's middle, a dark visor below.
  EXPECT_GT(bean.pixelColor(8, 30).green(), bean.pixelColor(8, 30).red() + 60);
  // The fractions of the side are cut to whole pixels: the eye is probed at (20, 24) and the visor
  // below at (27, 40).
  const QColor eye = bean.pixelColor(int(0.375 * 54), int(0.46 * 54));
  EXPECT_GT(eye.red(), 100);  // 54 % toward white
  EXPECT_GT(eye.blue(), 200);
  const QColor visor = bean.pixelColor(27, int(0.75 * 54));
  EXPECT_LT(visor.red() + visor.green() + visor.blue(), 60);
}

TEST(RestingEyesAvatarTest, ViewLeavesRoomForTheBadgeAndTicksOnlyWhileShown) {
  IxaRestingEyesAvatar avatar(QColor::fromRgba(0xFFFFB300), 28, QStringLiteral("collections"), 1,
                              QStringLiteral("calm"), true);
  EXPECT_EQ(avatar.size(), QSize(30, 30));
  EXPECT_FALSE(avatar.isTicking());
  avatar.show();
  EXPECT_TRUE(avatar.isTicking());
  const QImage shot = avatar.grab().toImage();
  // The badge's ring reaches past the square's right edge, in the persona's amber.
  const double badge = 0.24 * 28 + 2 * 0.06 * 28 + 2.4;
  // For size 28 the badge measures 6.72 + 3.36 + 2.4 = 12.48, so half of it above the bottom edge
  // at 30 is row 23. Column 29 is the last one, beyond the 28 of the avatar's own square.
  const QColor ring = shot.pixelColor(29, int(30 - badge / 2));
  EXPECT_GT(ring.alpha(), 100);
  EXPECT_GT(ring.red(), ring.blue() + 100);
  avatar.hide();
  EXPECT_FALSE(avatar.isTicking());

  // Pictures to look at.
  const QString dir = QDir::temp().filePath(QStringLiteral("ixa_mascot_shots"));
  QDir().mkpath(dir);
  int x = 0;
  QImage sheet(7 * 110, 110, QImage::Format_ARGB32_Premultiplied);
  sheet.fill(QColor(0x12, 0x1C, 0x17));
  QPainter painter(&sheet);
  const char* ids[] = {"billing", "purchases", "collections", "cashier", "ixa", "billing", "cashier"};
  const char* faces[] = {"bean", "calm", "focused", "worried", "dizzy", "error_x", "wink"};
  for (int i = 0; i < 7; ++i, x += 110) {
    IxaRestingEyesAvatar one(QColor::fromRgba(0xFF00E5FF), 96, QString::fromUtf8(ids[i]), 1.2,
                             QString::fromUtf8(faces[i]), true);
    painter.drawImage(x + 6, 6, one.grab().toImage());
  }
  // The painter lets go of the sheet before it is saved, so all drawing has ended by then.
  painter.end();
  sheet.save(dir + QStringLiteral("/avatars.png"));
}

}  // namespace
