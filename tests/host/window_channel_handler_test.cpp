/*
 * Checks how a window channel call becomes at most one host action and a reply. Both tests send
 * the same table through handleWindowChannelCall to a window that only records: the first compares
 * effect and reply with the row, the second removes the native window and expects a refusal
 * whatever the row says.
 */
#include "host/window_channel_handler.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Records each effect as one line, so a case names exactly what the host did.
class RecordingWindow : public HostWindowActions {
 public:
  // True by default, so only the test about a missing native window has to change it, before
  // making the call.
  bool nativeWindow = true;
  // Kept in call order and compared as a whole list, so an action done twice fails as surely as a
  // missing one.
  QStringList done;

  bool hasNativeWindow() const override { return nativeWindow; }
  void applyWindowMode(const QString& mode, int width, int height) override {
    done << QStringLiteral("mode '%1' %2x%3").arg(mode).arg(width).arg(height);
  }
  void startDrag() override { done << QStringLiteral("drag"); }
  // The flag is formatted as a number, hence \"on top 1\" and \"on top 0\" in the table.
  void setAlwaysOnTop(bool enabled) override { done << QStringLiteral("on top %1").arg(enabled); }
  void minimizeWindow() override { done << QStringLiteral("minimize"); }
  void focusWindow() override { done << QStringLiteral("focus"); }
  void showTeamChatTrayNotification(int groupId, const QString& title, const QString& body) override {
    // Title and body are filled in by one call, so a percent mark inside the title is not taken
    // for the body's place.
    done << QStringLiteral("notify %1 '%2' '%3'").arg(groupId).arg(title, body);
  }
};

struct CallCase {
  const char* name;
  QString method;
  ChannelValue arguments;
  QString effect;  // empty: nothing done
  // Rows for served methods leave this out; rows for unknown names replace it with notImplemented.
  ChannelReply reply = ChannelReply::success(true);
};
void PrintTo(const CallCase& c, std::ostream* os) { *os << c.name; }

using Map = ChannelValue::Map;
const QString kMode = QStringLiteral("mode");
const QString kWidth = QStringLiteral("width");
const QString kHeight = QStringLiteral("height");

// Arguments fall back one by one: a map with an empty mode and width 300 but no height gives ''
// 300x540. Types must match exactly, so 300.0, the text \"340\" and even a 64-bit 300 yield the
// defaults 360 and 540, and an integer 1 does not count as true.
const CallCase kCases[] = {
    {"FloatWithAllArguments", "setFloatingMode", Map{{kMode, "mascot"}, {kWidth, 300}, {kHeight, 340}}, "mode 'mascot' 300x340"},
    {"FloatModeCaseIsKept", "setFloatingMode", Map{{kMode, "Normal"}}, "mode 'Normal' 360x540"},
    {"EmptyModeIsKept", "setFloatingMode", Map{{kMode, ""}, {kWidth, 300}}, "mode '' 300x540"},
    {"NoArgumentsIsNormal", "setFloatingMode", {}, "mode 'normal' 360x540"},
    {"NotAMapTakesDefaults", "setFloatingMode", ChannelValue::List{"mascot", 300}, "mode 'normal' 360x540"},
    {"MistypedArgumentsTakeDefaults", "setFloatingMode",
     Map{{kMode, 7}, {kWidth, 300.0}, {kHeight, "340"}}, "mode 'normal' 360x540"},
    {"WideIntegerIsNoInt32", "setFloatingMode", Map{{kMode, "mascot"}, {kWidth, std::int64_t(300)}, {kHeight, std::int64_t(1) << 40}},
     "mode 'mascot' 360x540"},
    {"StartDrag", "startDrag", {}, "drag"},
    {"AlwaysOnTop", "setAlwaysOnTop", Map{{QStringLiteral("enabled"), true}}, "on top 1"},
    {"AlwaysOnTopMistyped", "setAlwaysOnTop", Map{{QStringLiteral("enabled"), 1}}, "on top 0"},
    {"AlwaysOnTopMissing", "setAlwaysOnTop", {}, "on top 0"},
    {"Minimize", "minimizeWindow", {}, "minimize"},
    {"Focus", "focusWindow", Map{{QStringLiteral("ignored"), true}}, "focus"},
    {"NotifyWithArguments", "showTeamChatNotification",
     Map{{QStringLiteral("groupId"), 4}, {QStringLiteral("title"), "Ventas"}, {QStringLiteral("body"), "Hola"}},
     "notify 4 'Ventas' 'Hola'"},
    {"NotifyWithoutArguments", "showTeamChatNotification", {}, "notify 1 'IXA Teams' 'Nuevo mensaje del equipo'"},
    {"NotifyMistyped", "showTeamChatNotification",
     Map{{QStringLiteral("groupId"), 2.0}, {QStringLiteral("title"), 5}, {QStringLiteral("body"), ChannelValue()}},
     "notify 1 'IXA Teams' 'Nuevo mensaje del equipo'"},
    {"UnknownName", "closeWindow", {}, "", ChannelReply::notImplemented()},
    {"NameCaseMatters", "StartDrag", {}, "", ChannelReply::notImplemented()},
    {"CallsBackAreNotServed", "onMinimizeToFloating", true, "", ChannelReply::notImplemented()},
};

class WindowChannelHandler : public ::testing::TestWithParam<CallCase> {};

TEST_P(WindowChannelHandler, ReadsArgumentsDoesTheWorkAndReplies) {
  const CallCase& c = GetParam();
  RecordingWindow window;
  EXPECT_EQ(handleWindowChannelCall({c.method, c.arguments}, window), c.reply);
  EXPECT_EQ(window.done, c.effect.isEmpty() ? QStringList() : QStringList{c.effect});
}

TEST_P(WindowChannelHandler, WithoutANativeWindowRepliesFalseAndDoesNothing) {
  const CallCase& c = GetParam();
  RecordingWindow window;
  window.nativeWindow = false;
  // The window is checked ahead of the method name: even \"closeWindow\" gets success(false) here,
  // not notImplemented.
  EXPECT_EQ(handleWindowChannelCall({c.method, c.arguments}, window), ChannelReply::success(false));
  EXPECT_TRUE(window.done.isEmpty());
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Calls, WindowChannelHandler, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
