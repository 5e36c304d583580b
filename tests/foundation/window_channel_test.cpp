/*
 * Tests the channel in two layers: the codec that turns values, calls and replies into bytes and
 * back, and a pair of channels joined by one LocalMessenger. The codec tests need no event loop.
 * The channel tests do, because calls and replies are queued: each test sends, lets qWaitFor run
 * the loop until a callback has left its mark in a local variable, and then checks what arrived.
 * Those waits are bounded by kHangBoundMs, so a lost message fails the test instead of hanging it.
 */
#include "platform/channel_codec.h"
#include "support/hang_bound.h"
#include "platform/local_messenger.h"
#include "platform/window_channel.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <limits>

namespace {

using Kind = ChannelReply::Kind;

// Shared by the codec and channel tests as the hard case: a list and a map inside a map, a null, a
// key beyond ASCII, and 1 << 40, which is too large for 32 bits.
const ChannelValue::Map kNestedMap{
    {QStringLiteral("mode"), ChannelValue("mascot")},
    {QStringLiteral("width"), ChannelValue(300)},
    {QStringLiteral("clave ñ 😀"), ChannelValue(ChannelValue::List{ChannelValue(), ChannelValue(qint64(1) << 40)})},
    {QString(), ChannelValue(ChannelValue::Map{{QStringLiteral("deep"), ChannelValue(-0.5)}})},
};

TEST(ChannelCodec, EveryKindRoundTripsAsItself) {
  // Some values could pass for another kind: qint64(7) would fit in 32 bits and 3.0 is a whole
  // number, so an encoding chosen by size or by fraction would fail here. The text that starts
  // with a NUL is lost if its length is taken from a terminator.
  const std::vector<ChannelValue> values{
      ChannelValue(),
      ChannelValue(true),
      ChannelValue(false),
      ChannelValue(std::numeric_limits<std::int32_t>::min()),
      ChannelValue(std::numeric_limits<std::int32_t>::max()),
      ChannelValue(std::numeric_limits<qint64>::min()),
      ChannelValue(qint64(7)),
      ChannelValue(3.0),
      ChannelValue(-1e-300),
      ChannelValue(std::numeric_limits<double>::infinity()),
      ChannelValue(QString()),
      ChannelValue(QStringLiteral("Ñandú · S/ 12.50 😀")),
      ChannelValue(QString(QChar(0)) + QStringLiteral("after a NUL")),
      ChannelValue(ChannelValue::List{}),
      ChannelValue(ChannelValue::Map{}),
      ChannelValue(ChannelValue::List{ChannelValue(1), ChannelValue("dos"), ChannelValue(kNestedMap)}),
      ChannelValue(kNestedMap),
  };
  for (const ChannelValue& value : values) {
    const auto decoded = ChannelCodec::decodeValue(ChannelCodec::encodeValue(value));
    ASSERT_TRUE(decoded.has_value());
    // The index tells which kind the value holds, so a change of kind shows up apart from a change
    // of content.
    EXPECT_EQ(decoded->variant().index(), value.variant().index());
    EXPECT_TRUE(*decoded == value);
  }
}

// The same number in three kinds must give three different encodings. After decoding, get()
// returns a pointer only for the kind held and null for the others; it does not convert, so a
// reader that expects an int32 finds nothing in an int64.
TEST(ChannelCodec, Int32Int64AndDoubleStayApart) {
  const ChannelValue int32(5);
  const ChannelValue int64(qint64(5));
  const ChannelValue real(5.0);
  const QByteArray bytes32 = ChannelCodec::encodeValue(int32);
  const QByteArray bytes64 = ChannelCodec::encodeValue(int64);
  const QByteArray bytesReal = ChannelCodec::encodeValue(real);
  EXPECT_NE(bytes32, bytes64);
  EXPECT_NE(bytes64, bytesReal);
  EXPECT_NE(bytes32, bytesReal);

  const auto back32 = ChannelCodec::decodeValue(bytes32);
  const auto back64 = ChannelCodec::decodeValue(bytes64);
  const auto backReal = ChannelCodec::decodeValue(bytesReal);
  ASSERT_TRUE(back32 && back64 && backReal);
  ASSERT_NE(back32->get<std::int32_t>(), nullptr);
  EXPECT_EQ(*back32->get<std::int32_t>(), 5);
  EXPECT_EQ(back64->get<std::int32_t>(), nullptr);
  ASSERT_NE(back64->get<std::int64_t>(), nullptr);
  EXPECT_EQ(*back64->get<std::int64_t>(), 5);
  EXPECT_EQ(backReal->get<std::int32_t>(), nullptr);
  EXPECT_EQ(backReal->get<std::int64_t>(), nullptr);
  ASSERT_NE(backReal->get<double>(), nullptr);
  // Equality looks at the kind as well as the number, so 5 and qint64(5) differ.
  EXPECT_FALSE(int32 == int64);
}

TEST(ChannelCodec, CallsAndRepliesRoundTrip) {
  const MethodCall call{QStringLiteral("setFloatingMode"), ChannelValue(kNestedMap)};
  const auto decodedCall = ChannelCodec::decodeCall(ChannelCodec::encodeCall(call));
  ASSERT_TRUE(decodedCall.has_value());
  EXPECT_EQ(decodedCall->method, call.method);
  EXPECT_TRUE(decodedCall->arguments == call.arguments);

  // Covers all three kinds of reply, with success both bare and carrying a value.
  for (const ChannelReply& reply :
       {ChannelReply::success(), ChannelReply::success(ChannelValue(true)), ChannelReply::notImplemented(),
        ChannelReply::error(QStringLiteral("busy"), QStringLiteral("Ocupado"), ChannelValue(kNestedMap))})
    EXPECT_TRUE(ChannelCodec::decodeReply(ChannelCodec::encodeReply(reply)) == reply);
}

TEST(ChannelCodec, MalformedBytesGiveNothing) {
  const QByteArray good = ChannelCodec::encodeValue(ChannelValue(kNestedMap));
  // Tries every proper prefix, from no bytes at all to one byte short, so the end of the input is
  // met at each depth of the nested map.
  for (qsizetype cut = 0; cut < good.size(); ++cut)
    EXPECT_FALSE(ChannelCodec::decodeValue(good.left(cut)).has_value()) << "cut at " << cut;
  // One byte left over after a complete value also spoils it: decoding must use up the whole
  // input.
  EXPECT_FALSE(ChannelCodec::decodeValue(good + '\0').has_value());
  // A list that claims far more items than there are bytes.
  EXPECT_FALSE(ChannelCodec::decodeValue(QByteArray::fromHex("07ffffffff0f00")).has_value());
  EXPECT_FALSE(ChannelCodec::decodeValue(QByteArray(1, char(0x7f))).has_value());
  EXPECT_FALSE(ChannelCodec::decodeValue(QByteArray(100000, char(0x07)) + QByteArray(100000, '\1')).has_value());

  // Unlike decodeValue, decodeReply has no empty result. Bytes it cannot read become an Error
  // reply with its own code, so a failure takes the same form as an error sent by the other side.
  const ChannelReply broken = ChannelCodec::decodeReply(QByteArray::fromHex("0003"));
  EXPECT_EQ(broken.kind, Kind::Error);
  EXPECT_EQ(broken.errorCode, QStringLiteral("malformed_reply"));
}

// The order of the members matters: the messenger must exist before the channels take its ends,
// and as members are destroyed in reverse, it outlives both.
struct ChannelPair {
  LocalMessenger messenger;
  WindowChannel host{messenger.hostEnd()};
  WindowChannel app{messenger.appEnd()};
};

TEST(WindowChannel, CallsAndRepliesArriveQueuedInBothDirections) {
  ChannelPair pair;
  std::vector<MethodCall> hostCalls;
  pair.host.setMethodCallHandler([&](const MethodCall& call, const WindowChannel::ReplyHandler& reply) {
    hostCalls.push_back(call);
    reply(ChannelReply::success(ChannelValue(true)));
  });
  std::vector<MethodCall> appCalls;
  pair.app.setMethodCallHandler([&](const MethodCall& call, const WindowChannel::ReplyHandler& reply) {
    appCalls.push_back(call);
    reply(ChannelReply::success(ChannelValue(true)));
  });

  std::optional<ChannelReply> appReply;
  pair.app.invokeMethod(QStringLiteral("setFloatingMode"), ChannelValue(kNestedMap),
                        [&](const ChannelReply& reply) { appReply = reply; });
  // Sent without a reply callback, so the app's answer to this call has nowhere to go and must do
  // no harm.
  pair.host.invokeMethod(QStringLiteral("onMinimizeToFloating"), ChannelValue(true));
  // Both calls are made, but the event loop has not run since, so neither handler may have been
  // entered yet.
  EXPECT_TRUE(hostCalls.empty());
  EXPECT_TRUE(appCalls.empty());

  // Only the reply is waited for. The call to the app was queued before the host could answer, so
  // it is expected to have arrived by then too.
  ASSERT_TRUE(QTest::qWaitFor([&] { return appReply.has_value(); }, kHangBoundMs));
  ASSERT_EQ(hostCalls.size(), 1u);
  EXPECT_EQ(hostCalls[0].method, QStringLiteral("setFloatingMode"));
  EXPECT_TRUE(hostCalls[0].arguments == ChannelValue(kNestedMap));
  EXPECT_TRUE(*appReply == ChannelReply::success(ChannelValue(true)));
  ASSERT_EQ(appCalls.size(), 1u);
  EXPECT_EQ(appCalls[0].method, QStringLiteral("onMinimizeToFloating"));
  EXPECT_TRUE(appCalls[0].arguments == ChannelValue(true));
}

TEST(WindowChannel, ReplyIsNotDeliveredInsideTheHandler) {
  ChannelPair pair;
  bool handlerDone = false;
  bool repliedBeforeHandlerEnded = false;
  bool replied = false;
  pair.host.setMethodCallHandler([&](const MethodCall&, const WindowChannel::ReplyHandler& reply) {
    reply(ChannelReply::success());
    // Copies the flag while the handler is still running, just after it answered. A true value
    // here would mean that the caller's callback ran nested inside the handler.
    repliedBeforeHandlerEnded = replied;
    handlerDone = true;
  });
  pair.app.invokeMethod(QStringLiteral("focusWindow"), {}, [&](const ChannelReply&) { replied = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return replied; }, kHangBoundMs));
  EXPECT_TRUE(handlerDone);
  EXPECT_FALSE(repliedBeforeHandlerEnded);
}

// No handler is set on the host, yet the caller still gets an answer and is not left waiting.
TEST(WindowChannel, WithoutAHandlerTheAnswerIsNotImplemented) {
  ChannelPair pair;
  std::optional<ChannelReply> answer;
  pair.app.invokeMethod(QStringLiteral("startDrag"), {}, [&](const ChannelReply& reply) { answer = reply; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, kHangBoundMs));
  EXPECT_EQ(answer->kind, Kind::NotImplemented);
}

TEST(WindowChannel, OnlyTheFirstAnswerCounts) {
  ChannelPair pair;
  WindowChannel::ReplyHandler kept;
  // Takes the reply handler by value so that it can be moved out and called after this handler has
  // returned: an answer may come later than the call.
  pair.host.setMethodCallHandler([&](const MethodCall&, WindowChannel::ReplyHandler reply) { kept = std::move(reply); });
  std::vector<ChannelReply> answers;
  pair.app.invokeMethod(QStringLiteral("startDrag"), {}, [&](const ChannelReply& reply) { answers.push_back(reply); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return bool(kept); }, kHangBoundMs));
  kept(ChannelReply::success(ChannelValue(1)));
  kept(ChannelReply::error(QStringLiteral("late")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 1u; }, kHangBoundMs));
  // The wait above stops at the first answer, so the loop runs once more to let a wrongly
  // delivered second one show before the count is checked again.
  QCoreApplication::processEvents();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0] == ChannelReply::success(ChannelValue(1)));
}

TEST(WindowChannel, NothingQueuedOutlivesTheMessenger) {
  bool called = false;
  // Declared outside the block so that it outlives the messenger and can be called once both
  // channels are gone.
  WindowChannel::ReplyHandler kept;
  {
    ChannelPair pair;
    pair.host.setMethodCallHandler([&](const MethodCall&, WindowChannel::ReplyHandler reply) { kept = std::move(reply); });
    pair.app.invokeMethod(QStringLiteral("first"), {}, [&](const ChannelReply&) { called = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(kept); }, kHangBoundMs));
    // The loop does not run again before the block ends, so this call is still queued when the
    // messenger is destroyed. The first call is at another stage: delivered, but not answered.
    pair.app.invokeMethod(QStringLiteral("second"), {}, [&](const ChannelReply&) { called = true; });
  }
  // Answering now must be harmless and must not reach the callback of the first call.
  kept(ChannelReply::success());
  QCoreApplication::processEvents();
  EXPECT_FALSE(called);
}

}  // namespace
