/*
 * Checks the typing notice kept behind the static functions of IxaMascotWidget: a last-typed time,
 * a running counter and a sideways gaze. A fixed clock is installed around each test, so the
 * recorded time can be compared exactly. The counter carries over from test to test, so it is
 * compared with its value just before a call and not with a fixed number.
 */
#include "core/clock.h"
#include "widgets/mascot/ixa_mascot_widget.h"

#include <gtest/gtest.h>

namespace {

class MascotTypingTest : public ::testing::Test {
 protected:
  void SetUp() override { Clock::setInstance(clock); }
  void TearDown() override { Clock::setInstance(nullptr); }
  std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(1'700'000'000'000);
};

TEST_F(MascotTypingTest, TypingSetsTimeCounterAndGazeFromTheUntrimmedLength) {
  struct Case {
    QString text;
    double gaze;
  };
  // The gaze sweeps from −1 towards 1 over 36 units and then starts again: 40 units leave 4, and
  // 4/36·2−1 is about −0.78, the same as for "hola".
  const Case cases[] = {
      {QStringLiteral("a"), -0.88},             // 1/36·2−1 = −0.94, clamped
      {QStringLiteral("hola"), 8.0 / 36 - 1},   // 4 units
      {QStringLiteral("  hola  "), 16.0 / 36 - 1},  // blanks count
      {QString(18, QLatin1Char('x')), 0.0},
      {QString(35, QLatin1Char('x')), 0.88},    // 0.94, clamped
      {QString(36, QLatin1Char('x')), -0.88},   // wraps to −1, clamped
      {QString(40, QLatin1Char('x')), 8.0 / 36 - 1},
      {QStringLiteral("😀").repeated(9), 0.0},  // 18 UTF-16 units
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const int before = IxaMascotWidget::userTypingCount();
    // Moving the clock on gives each case its own expected time, so one left over from the case
    // before would fail.
    clock->advance(250);
    IxaMascotWidget::notifyUserTyping(c.text);
    EXPECT_EQ(IxaMascotWidget::lastUserTypingMs(), clock->nowMs());
    EXPECT_EQ(IxaMascotWidget::userTypingCount(), before + 1);
    EXPECT_DOUBLE_EQ(IxaMascotWidget::typingGazeX(), c.gaze);
  }
}

TEST_F(MascotTypingTest, BlankTextResetsTimeAndGazeButKeepsTheCounter) {
  for (const QString& blank : {QString(), QStringLiteral("   "), QStringLiteral("\t\n")}) {
    // Gives each blank a non-zero time and gaze to clear.
    IxaMascotWidget::notifyUserTyping(QStringLiteral("hola"));
    const int count = IxaMascotWidget::userTypingCount();
    IxaMascotWidget::notifyUserTyping(blank);
    EXPECT_EQ(IxaMascotWidget::lastUserTypingMs(), 0);
    EXPECT_EQ(IxaMascotWidget::typingGazeX(), 0.0);
    EXPECT_EQ(IxaMascotWidget::userTypingCount(), count);
  }
}

}  // namespace
