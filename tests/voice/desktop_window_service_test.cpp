#include "core/debug_log.h"
#include "platform/local_messenger.h"
#include "platform/window_channel.h"
#include "services/window/desktop_window_service.h"
#include "support/hang_bound.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The host's end of the window channel: records the calls it receives and answers as told.
class FakeHost {
 public:
  enum class Answer { Success, Error, NotImplemented, Never };

  explicit FakeHost(BinaryMessenger& messenger) : channel(messenger) {
    // The answer is read when a call arrives, so a test can change it between calls. The call is
    // recorded before the reply goes out, which puts its event ahead of anything the reply sets
    // off.
    channel.setMethodCallHandler([this](const MethodCall& call, WindowChannel::ReplyHandler reply) {
      calls.append(call);
      events.append(QStringLiteral("host got ") + call.method);
      switch (answer) {
        case Answer::Success: reply(ChannelReply::success(true)); break;
        case Answer::Error: reply(ChannelReply::error(QStringLiteral("no_window"), QStringLiteral("the window is gone"))); break;
        case Answer::NotImplemented: reply(ChannelReply::notImplemented()); break;
        // The handler is stored without being called, so the service gets no answer and only its
        // own deadline can end the wait.
        case Answer::Never: kept.append(reply); break;
      }
    });
  }

  // Calls the application and waits for its answer.
  ChannelReply call(const QString& method, const ChannelValue& arguments) {
    std::optional<ChannelReply> answer;
    channel.invokeMethod(method, arguments, [&](const ChannelReply& reply) {
      events.append(QStringLiteral("app answered ") + method);
      answer = reply;
    });
    // Waiting runs the event loop, which lets the service make and finish its own host calls
    // before it answers this one. An EXPECT is used because ASSERT macros need a function that
    // returns void.
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, kHangBoundMs));
    // After a timeout the caller gets an error reply instead of an empty optional, so a comparison
    // with a success reply fails too.
    return answer.value_or(ChannelReply::error(QStringLiteral("no answer")));
  }

  WindowChannel channel;
  Answer answer = Answer::Success;
  QList<MethodCall> calls;
  QStringList events;
  QList<WindowChannel::ReplyHandler> kept;
};

class DesktopWindowServiceTest : public ::testing::Test {
 protected:
  // The sink and the signal handler both write into the fixture, one to the log lines and the
  // other to the host's event list. Every mode except normal is recorded as floating.
  void SetUp() override {
    DebugLog::setSink([this](const QString& line) { logLines.append(line); });
    QObject::connect(&service, &DesktopWindowService::changed, [this] {
      host.events.append(service.mode() == DesktopWindowMode::normal ? QStringLiteral("changed normal")
                                                                    : QStringLiteral("changed floating"));
    });
  }
  // The sink holds a pointer to this fixture, so it is removed here, before the fixture and its
  // log lines are destroyed.
  void TearDown() override { DebugLog::setSink(nullptr); }

  static ChannelValue::Map size(const char* mode, int width, int height) {
    return {{"mode", mode}, {"width", width}, {"height", height}};
  }

  // The order of these members matters: the host and the service are built on the messenger's two
  // ends, so it comes first and is destroyed last.
  LocalMessenger messenger;
  FakeHost host{messenger.hostEnd()};
  DesktopWindowService service{messenger.appEnd()};
  QStringList logLines;
};

// One service method with the host call it must make. The log prefix is the text expected before
// the error details when that call fails.
struct OutgoingCase {
  const char* name;
  QCoro::Task<void> (*send)(DesktopWindowService&);
  const char* method;
  ChannelValue arguments;
  const char* logPrefix;
};
// GoogleTest finds this by argument type and prints the case's name in failure messages.
void PrintTo(const OutgoingCase& c, std::ostream* os) { *os << c.name; }

class OutgoingCalls : public DesktopWindowServiceTest, public ::testing::WithParamInterface<OutgoingCase> {};

TEST_P(OutgoingCalls, ReachTheHostWithTheirArguments) {
  // Blocks the test until the coroutine has finished while still running events, so the host's
  // reply can be delivered.
  QCoro::waitFor(GetParam().send(service));
  ASSERT_EQ(host.calls.size(), 1);
  EXPECT_EQ(host.calls.first().method, QString::fromUtf8(GetParam().method));
  EXPECT_EQ(host.calls.first().arguments, GetParam().arguments);
  EXPECT_TRUE(logLines.isEmpty());
}

TEST_P(OutgoingCalls, LogAnErrorReplyAndCarryOn) {
  host.answer = FakeHost::Answer::Error;
  QCoro::waitFor(GetParam().send(service));
  // The expected line is prefix, code, colon and message, as in "[DesktopWindowService] startDrag
  // error: no_window: the window is gone". The task also has to finish normally, since the failure
  // is logged and not passed on.
  EXPECT_EQ(logLines, QStringList{QString::fromUtf8(GetParam().logPrefix) + "no_window: the window is gone"});
}

TEST_P(OutgoingCalls, LogAHostWithoutTheMethod) {
  host.answer = FakeHost::Answer::NotImplemented;
  QCoro::waitFor(GetParam().send(service));
  ASSERT_EQ(logLines.size(), 1);
  // Only the prefix is checked, which leaves the wording after it free to change.
  EXPECT_TRUE(logLines.first().startsWith(QString::fromUtf8(GetParam().logPrefix))) << logLines.first().toStdString();
}

TEST_P(OutgoingCalls, DoNotWaitForeverOnAHostThatNeverAnswers) {
  host.answer = FakeHost::Answer::Never;
  // The deadline has to be set before the call is sent. Five milliseconds keeps the test short, as
  // the host will not answer at all.
  service.setReplyDeadline(5ms);
  QCoro::waitFor(GetParam().send(service));
  ASSERT_EQ(logLines.size(), 1);
  EXPECT_TRUE(logLines.first().startsWith(QString::fromUtf8(GetParam().logPrefix)));
}

// Entering and leaving the floating card use the same host method and log prefix and differ in
// mode and size. Calls without arguments must carry a null value, not an empty map.
const OutgoingCase kOutgoing[] = {
    {"EnterFloating", [](DesktopWindowService& s) { return s.enterFloatingCard(); }, "setFloatingMode",
     ChannelValue::Map{{"mode", "mascot"}, {"width", 300}, {"height", 340}}, "[DesktopWindowService] setMode error: "},
    {"ExitFloating", [](DesktopWindowService& s) { return s.exitFloatingMode(); }, "setFloatingMode",
     ChannelValue::Map{{"mode", "normal"}, {"width", 1280}, {"height", 800}}, "[DesktopWindowService] setMode error: "},
    {"StartDrag", [](DesktopWindowService& s) { return s.startNativeDrag(); }, "startDrag", ChannelValue(),
     "[DesktopWindowService] startDrag error: "},
    {"FocusWindow", [](DesktopWindowService& s) { return s.focusWindow(); }, "focusWindow", ChannelValue(),
     "[DesktopWindowService] focusWindow error: "},
    {"TeamNotification",
     [](DesktopWindowService& s) { return s.showWindowsChatNotification(QStringLiteral("Ventas"), QStringLiteral("Ana: listo"), 4); },
     "showTeamChatNotification", ChannelValue::Map{{"groupId", 4}, {"title", "Ventas"}, {"body", "Ana: listo"}},
     "[DesktopWindowService] showWindowsChatNotification error: "},
};

// The case names become part of the test names, so they must be unique and contain only letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Host, OutgoingCalls, ::testing::ValuesIn(kOutgoing),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopWindowServiceTest, TheModeChangesBeforeTheHostIsAskedAndStaysWhenItFails) {
  host.answer = FakeHost::Answer::Error;
  QCoro::waitFor(service.enterFloatingCard());
  QCoro::waitFor(service.enterFloatingCard());
  EXPECT_EQ(service.mode(), DesktopWindowMode::floatingMascot);
  // The second request is made while already floating, yet it signals and calls the host again:
  // repeated requests are not skipped. Each change comes before its host call, and the error reply
  // does not undo it.
  EXPECT_EQ(host.events, (QStringList{"changed floating", "host got setFloatingMode", "changed floating", "host got setFloatingMode"}));
  QCoro::waitFor(service.exitFloatingMode());
  EXPECT_EQ(service.mode(), DesktopWindowMode::normal);
}

TEST_F(DesktopWindowServiceTest, MinimisingEntersFloatingAndAnswersAfterTheHostResized) {
  const ChannelReply reply = host.call(QStringLiteral("onMinimizeToFloating"), true);
  EXPECT_EQ(reply, ChannelReply::success(true));
  EXPECT_EQ(service.mode(), DesktopWindowMode::floatingMascot);
  // The reply to the host comes last, so the service must finish its own setFloatingMode call
  // before it answers.
  EXPECT_EQ(host.events,
            (QStringList{"changed floating", "host got setFloatingMode", "app answered onMinimizeToFloating"}));
  EXPECT_EQ(host.calls.first().arguments, ChannelValue(size("mascot", 300, 340)));
}

struct TapCase {
  const char* name;
  ChannelValue arguments;
  int groupId;
};
void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }

class NotificationTaps : public DesktopWindowServiceTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(NotificationTaps, ReturnToNormalWithoutAskingTheHostAndOpenTheGroup) {
  QCoro::waitFor(service.enterFloatingCard());
  // Entering the floating card left one call and two events behind; clearing them leaves only what
  // the tap causes.
  host.calls.clear();
  host.events.clear();
  QList<int> opened;
  service.onTeamNotificationTap = [&](int groupId) { opened.append(groupId); };

  EXPECT_EQ(host.call(QStringLiteral("onTeamNotificationTapped"), GetParam().arguments), ChannelReply::success(true));
  EXPECT_EQ(service.mode(), DesktopWindowMode::normal);
  EXPECT_EQ(opened, QList<int>{GetParam().groupId});
  // A tap changes the service's mode without sending setFloatingMode, unlike exitFloatingMode.
  EXPECT_TRUE(host.calls.isEmpty());
  EXPECT_EQ(host.events, (QStringList{"changed normal", "app answered onTeamNotificationTapped"}));
}

// A group id may come in a map or as the bare argument. Reals lose their fraction, so 3.9 opens
// group 3, while a missing argument, a missing entry or a null entry falls back to group 1.
const TapCase kTaps[] = {
    {"MapWithInteger", ChannelValue::Map{{"groupId", 7}}, 7},
    {"MapWithWideInteger", ChannelValue::Map{{"groupId", std::int64_t(12)}}, 12},
    {"MapWithReal", ChannelValue::Map{{"groupId", 3.9}}, 3},
    {"BareInteger", 7, 7},
    {"NoArgument", ChannelValue(), 1},
    {"EmptyMap", ChannelValue::Map{}, 1},
    {"NullGroup", ChannelValue::Map{{"groupId", ChannelValue()}}, 1},
};

INSTANTIATE_TEST_SUITE_P(Host, NotificationTaps, ::testing::ValuesIn(kTaps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopWindowServiceTest, AGroupIdThatIsNoNumberIsRefused) {
  QCoro::waitFor(service.enterFloatingCard());
  bool opened = false;
  service.onTeamNotificationTap = [&](int) { opened = true; };
  // Text, a list and a number far beyond the int range get an error reply, not the fallback of 1
  // that null gets. The mode stays floating and the callback is not run, so the id has to be
  // checked before anything changes.
  for (const ChannelValue& groupId : {ChannelValue("siete"), ChannelValue(ChannelValue::List{}), ChannelValue(1e300)}) {
    const ChannelReply reply = host.call(QStringLiteral("onTeamNotificationTapped"), ChannelValue::Map{{"groupId", groupId}});
    EXPECT_EQ(reply.kind, ChannelReply::Kind::Error);
  }
  EXPECT_FALSE(opened);
  EXPECT_EQ(service.mode(), DesktopWindowMode::floatingMascot);
}

TEST_F(DesktopWindowServiceTest, ATapBeforeTheTeamNoticesStartedOnlyReturnsToNormal) {
  QCoro::waitFor(service.enterFloatingCard());
  // The spy starts after the card was entered and counts only the change made by the tap. No tap
  // callback is set here, and the call must still succeed.
  QSignalSpy changes(&service, &DesktopWindowService::changed);
  EXPECT_EQ(host.call(QStringLiteral("onTeamNotificationTapped"), ChannelValue::Map{{"groupId", 2}}), ChannelReply::success(true));
  EXPECT_EQ(service.mode(), DesktopWindowMode::normal);
  EXPECT_EQ(changes.size(), 1);
}

TEST_F(DesktopWindowServiceTest, AnyOtherCallIsAnsweredWithSuccessAndNoValue) {
  // An unknown method gets a success without a value, which differs from the success(true) given
  // to the handled calls.
  EXPECT_EQ(host.call(QStringLiteral("somethingNew"), ChannelValue::Map{{"x", 1}}), ChannelReply::success());
  EXPECT_EQ(service.mode(), DesktopWindowMode::normal);
}

}  // namespace
