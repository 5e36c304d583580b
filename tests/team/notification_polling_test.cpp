/*
 * Drives the team notification service through whole polls: a test scripts the server's team_poll
 * reply, lets the service poll, and checks the unread counts, the banner, the tray calls, the
 * sounds and the stored marks. A mark is the last message id seen in a group, kept per
 * establishment, and news is an id above it. The fixture puts a recording host and scripted sound
 * devices behind the service, so a test sees what would reach the desktop. The usual order is to
 * sign in, answer a first poll that only sets the marks, start, then answer with higher ids and
 * poll again.
 */
#include "platform/local_messenger.h"
#include "platform/scripted_sound_player.h"
#include "platform/scripted_speech_engine.h"
#include "platform/window_channel.h"
#include "services/speech/audio_service.h"
#include "services/team/ixa_team_notification_service.h"
#include "services/window/desktop_window_service.h"
#include "team_fixture.h"
#include "support/hang_bound.h"

#include <QTest>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include "screens/ixa_team_banner.h"
#include "theme/ixa_theme.h"
#include "widgets/panel/panel_widgets.h"

namespace {

// One group as the poll reports it. The default sender, user 31, isn't the signed-in user 5 of
// summary(), so a higher id counts as someone else's news unless a test passes 5.
Json meta(qint64 id, qint64 lastMsgId, qint64 lastUserId = 31, const char* sender = "Luis",
          const char* body = "¿Quién cierra caja?") {
  return Json{{"id", id},           {"name", "Caja"},         {"icon_emoji", "💰"},
              {"last_msg_id", lastMsgId}, {"last_sender_type", "user"}, {"last_user_id", lastUserId},
              {"last_sender", sender},    {"last_notif_body", body}};
}

Json summary(Json groups) {
  return Json{{"ok", true}, {"current_user_id", 5}, {"establishment_id", 7}, {"groups_meta", std::move(groups)}};
}

// The service over a recording host and scripted speakers, signed in at the shop (establishment 7).
class NotificationTest : public TeamTest {
 protected:
  void SetUp() override {
    TeamTest::SetUp();
    // The service is one instance shared by all tests, so counts, marks and callbacks of the test
    // before must be cleared.
    notices().resetForTests();
    window = std::make_shared<DesktopWindowService>(messenger.appEnd());
    DesktopWindowService::setInstance(window);
    // The host's end of the channel keeps each call and answers it with success, so the app's side
    // gets a reply.
    host.setMethodCallHandler([this](const MethodCall& call, WindowChannel::ReplyHandler reply) {
      trayCalls.append(call);
      reply(ChannelReply::success(true));
    });
    auto effects = std::make_unique<ScriptedSoundPlayer>();
    // The effects player is owned by the audio service from here on; this plain pointer is kept
    // only to read what it played, and is good while `audio` lives.
    sounds = effects.get();
    audio = std::make_shared<AudioService>(AudioService::Devices{std::make_unique<ScriptedSoundPlayer>(),
                                                                 std::move(effects), std::make_unique<ScriptedSoundPlayer>(),
                                                                 std::make_unique<ScriptedSpeechEngine>()});
    AudioService::setInstance(audio);
    QCoro::waitFor(audio->init());
  }

  void TearDown() override {
    // The notification service is reset while the audio and window services it uses are still in
    // place; only then are their instances taken away.
    notices().resetForTests();
    AudioService::setInstance(nullptr);
    DesktopWindowService::setInstance(nullptr);
    TeamTest::TearDown();
  }

  static IxaTeamNotificationService& notices() { return IxaTeamNotificationService::instance(); }

  void answerPoll(const Json& groups, int delayMs = 0) {
    answerTeam(QStringLiteral("team_poll"), FakeReply::json(summary(groups)).withDelay(delayMs));
  }
  // Starts the service and lets its first poll finish.
  void started() {
    // start() comes back while its first poll may still be out, so settle() waits for that one to
    // end.
    QCoro::waitFor(notices().start());
    settle();
  }
  // A failed ASSERT returns from this helper only; the test that called it goes on with the
  // failure recorded.
  void settle() { ASSERT_TRUE(QTest::qWaitFor([] { return !notices().isPollInFlight(); }, kHangBoundMs)); }
  void poll() {
    QCoro::waitFor(notices().pollNow());
    // Runs what the poll queued on the event loop, so that the checks which follow see its
    // effects.
    QCoreApplication::processEvents();
  }
  QString storedMarks(qint64 establishment) const {
    return store->getString(IxaTeamNotificationService::seenKeyPrefix() + QString::number(establishment)).value_or(QString());
  }

  // Declared before the host channel and the window service, which are built on its two ends, so
  // that it is destroyed after them.
  LocalMessenger messenger;
  WindowChannel host{messenger.hostEnd()};
  std::shared_ptr<DesktopWindowService> window;
  std::shared_ptr<AudioService> audio;
  ScriptedSoundPlayer* sounds = nullptr;
  QList<MethodCall> trayCalls;
};

TEST_F(NotificationTest, FirstPollOfAnEstablishmentOnlyRecordsAndLaterNewsFromOthersIsAnnouncedOnce) {
  signInAtShop();
  // Two entries can't be groups: a plain string and one with id 0. Neither gets a mark, and they
  // don't keep the good ones from being read. Group 2's id 0 does get one, as the stored marks
  // below show.
  answerPoll(Json::array({meta(1, 118), meta(2, 0), "not a group", meta(0, 50)}));
  QSignalSpy changes(&notices(), &IxaTeamNotificationService::changed);
  started();

  EXPECT_EQ(notices().totalUnreadCount(), 0);
  EXPECT_FALSE(notices().banner());
  EXPECT_TRUE(trayCalls.isEmpty());
  EXPECT_EQ(changes.count(), 0);
  EXPECT_EQ(JsonValues::parseObject(storedMarks(7)), (Json{{"1", 118}, {"2", 0}}));

  answerPoll(Json::array({meta(1, 123), meta(2, 0)}));
  poll();
  EXPECT_EQ(notices().unreadForGroup(1), 1);  // five messages, one poll: one more
  EXPECT_EQ(notices().totalUnreadCount(), 1);
  ASSERT_TRUE(notices().banner());
  EXPECT_EQ(notices().banner()->body, QStringLiteral("¿Quién cierra caja?"));
  EXPECT_TRUE(notices().isBannerTimerActive());
  // The tray call reaches the recording handler through the messenger, so it may come after the
  // poll has ended and is waited for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !trayCalls.isEmpty(); }, kHangBoundMs));
  ASSERT_EQ(trayCalls.size(), 1);
  EXPECT_EQ(trayCalls[0].method, QStringLiteral("showTeamChatNotification"));
  EXPECT_EQ(*trayCalls[0].arguments.find(QStringLiteral("title"))->get<QString>(), QStringLiteral("💰 Caja · Luis"));
  EXPECT_EQ(*trayCalls[0].arguments.find(QStringLiteral("groupId"))->get<qint32>(), 1);
  EXPECT_EQ(sounds->played(), QStringList{QStringLiteral("sounds/pop.wav")});

  poll();  // nothing newer: nothing more
  EXPECT_EQ(notices().totalUnreadCount(), 1);
  EXPECT_EQ(trayCalls.size(), 1);
}

// The server's notice text is the message's start cut at 120 units, as it sends it: mid-word, mid-family,
// or with half an emoji written as "?". The banner, in the application's font and at the main window's
// width, shows the message on both of its lines, whole characters only, and ends with "…" when it goes on.
TEST_F(NotificationTest, ANoticeTheServerCutShowsItsMessageOnTheBannersLinesEndingInAnEllipsis) {
  IxaTheme::loadAssets();
  // One round is 27 UTF-16 units: 11 for the family of four, 4 for a flag, 8 for the family of
  // three and 4 for a flag. Cutting at 120 leaves four rounds (108), one more family (119) and the
  // first half of the next flag's surrogate pair.
  const QString families = QStringLiteral("👨‍👩‍👧‍👦🇵🇪👩‍👩‍👦🇧🇴").repeated(14);
  const QString plain = QStringLiteral(
      "Ana, por favor revisa el cuadre de caja de la tarde porque faltan veinte soles en efectivo y el proveedor de "
      "gaseosas vino a cobrar la factura pendiente del martes; déjale el sobre en la oficina.");
  const QString family = QStringLiteral("👨‍👩‍👧‍👦");
  struct Case {
    const char* name;
    QString message;
    std::string notice;
  };
  // The plain text is cut after "vi" of "vino". In the third case 7 * 11 + 3 keeps seven whole
  // families, then a man (2 units) and the joiner after him (1).
  const QList<Case> cases{
      {"families and flags, half an emoji sent as ?", families, families.left(120).toStdString()},
      {"a long text cut mid-word", plain, plain.left(120).toStdString()},
      {"families cut after a joiner", family.repeated(40), family.repeated(40).left(7 * 11 + 3).toStdString()},
      {"a short text sent whole", QStringLiteral("¿Quién cierra caja hoy? 👍🏽"), "¿Quién cierra caja hoy? 👍🏽"},
  };
  signInAtShop();
  Json groups = Json::array();
  // Each group starts with its mark at 10, so the loop can make news in one group at a time by
  // raising that group's id to 11.
  for (qint64 id = 1; id <= cases.size(); ++id) groups.push_back(meta(id, 10));
  answerPoll(groups);
  started();
  for (qint64 id = 1; id <= cases.size(); ++id) {
    const Case& each = cases[id - 1];
    SCOPED_TRACE(each.name);
    // Groups handled earlier keep id 11, which is already their mark, so only this case's group
    // has news and the banner must be its own.
    groups[id - 1]["last_msg_id"] = 11;
    groups[id - 1]["last_notif_body"] = each.notice;
    groups[id - 1]["last_message"] = each.message.toStdString();
    answerPoll(groups);
    // Polled until this news is in: a poll already out answers with the reply before it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          poll();
          return notices().banner() && notices().banner()->groupId == id;
        },
        kHangBoundMs));

    QWidget window;
    window.resize(1280, 800);
    auto* banner = new IxaTeamBanner(*notices().banner(), [](qint64) {}, &window);
    banner->setGeometry(410, 10, IxaTeamBanner::kMaxWidth, banner->heightForWidth(IxaTeamBanner::kMaxWidth));
    window.show();
    QCoreApplication::processEvents();
    auto* body = banner->findChild<ElidedText*>(QStringLiteral("bannerBody"));
    ASSERT_NE(body, nullptr);
    const QStringList lines = body->shownLines();
    ASSERT_FALSE(lines.isEmpty());
    ASSERT_LE(lines.size(), 2);
    // The height is checked as well as the text, because lines the label holds but has no room for
    // would not be seen.
    EXPECT_GE(body->height(), lines.size() * QFontMetrics(body->font()).height()) << "every line it shows has room";
    // Each line is the message's next whole characters.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, each.message);
    // `at` is how far into the message the lines have come. For each line the spaces lost at the
    // wrap are skipped, the line without its "…" must be what follows, and `at` moves past it to a
    // place that must be a character boundary. A family split at a joiner fails there.
    qsizetype at = 0;
    for (const QString& line : lines) {
      const QString shown = line.endsWith(QChar(0x2026)) ? line.chopped(1) : line;
      while (at < each.message.size() && each.message.at(at) == QLatin1Char(' ')) ++at;
      ASSERT_TRUE(QStringView(each.message).sliced(at).startsWith(shown)) << line.toStdString();
      at += shown.size();
      characters.setPosition(at);
      EXPECT_TRUE(characters.isAtBoundary()) << line.right(8).toStdString();
    }
    // If only blanks remain, the whole message was shown and no ellipsis is asked for. Otherwise
    // both lines must be used, and the last must end in "…".
    if (QStringView(each.message).sliced(at).trimmed().isEmpty()) continue;
    EXPECT_EQ(lines.size(), 2) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().right(12).toStdString();
  }
}

TEST_F(NotificationTest, OwnMessagesAdvanceTheMarkWithoutAnyAlert) {
  signInAtShop();
  answerPoll(Json::array({meta(1, 10)}));
  started();
  // User 5 is the signed-in user of summary(), so message 11 is their own. The mark must still
  // move to 11, or a later poll would take it for news.
  answerPoll(Json::array({meta(1, 11, 5)}));
  poll();
  EXPECT_EQ(notices().totalUnreadCount(), 0);
  EXPECT_FALSE(notices().banner());
  EXPECT_EQ(notices().seenLastMessageIds().value(1), 11);
  EXPECT_TRUE(trayCalls.isEmpty());
}

TEST_F(NotificationTest, StoredMarksAnnounceWhatArrivedWhileClosed) {
  // Group 1 goes from a stored 100 to 104 and counts once, even on the first poll after starting.
  // The key "x" is no group id and must not spoil the entries beside it.
  store->setString(IxaTeamNotificationService::seenKeyPrefix() + QStringLiteral("7"), QStringLiteral("{\"1\": 100, \"2\": 0, \"x\": 4}"));
  signInAtShop();
  answerPoll(Json::array({meta(1, 104), meta(2, 3)}));
  started();
  // Group 2's stored 0 was dropped, so it is recorded silently.
  EXPECT_EQ(notices().unreadForGroup(1), 1);
  EXPECT_EQ(notices().unreadForGroup(2), 0);
  EXPECT_EQ(notices().seenLastMessageIds().value(2), 3);
}

// Only the groups the server names now keep a mark and a count, never more than the cap, so
// neither memory nor the stored marks grow with every group ever named.
TEST_F(NotificationTest, MarksFollowTheGroupsTheServerNamesNowUpToACap) {
  signInAtShop();
  answerPoll(Json::array({meta(1, 10), meta(2, 20), meta(3, 30)}));
  started();
  answerPoll(Json::array({meta(1, 11), meta(2, 20)}));
  poll();
  EXPECT_EQ(notices().unreadForGroup(1), 1);

  // Group 1 is gone from the reply, and its mark and unread count go with it. Group 4 is new, so
  // its 40 is recorded without being counted and the total falls to 0.
  answerPoll(Json::array({meta(2, 20), meta(4, 40)}));
  poll();
  EXPECT_EQ(notices().seenLastMessageIds().keys(), (QList<qint64>{2, 4}));
  EXPECT_EQ(JsonValues::parseObject(storedMarks(7)), (Json{{"2", 20}, {"4", 40}}));
  EXPECT_EQ(notices().totalUnreadCount(), 0);

  Json many = Json::array();
  // Three times the cap in one reply, so the cap has to hold within a single poll, in memory and
  // in the store alike.
  for (qint64 id = 1; id <= 3 * IxaTeamNotificationService::kMaxSeenGroups; ++id) many.push_back(meta(id, id));
  answerPoll(many);
  poll();
  EXPECT_EQ(notices().seenLastMessageIds().size(), IxaTeamNotificationService::kMaxSeenGroups);
  EXPECT_EQ(JsonValues::parseObject(storedMarks(7))->size(), size_t(IxaTeamNotificationService::kMaxSeenGroups));
}

TEST_F(NotificationTest, NewsInTheGroupOnScreenRefreshesTheChatInsteadOfCounting) {
  signInAtShop();
  answerPoll(Json::array({meta(1, 10)}));
  started();
  int activity = 0;
  notices().onOpenChannelActivity = [&] { ++activity; };
  // With group 1 open, the step from 10 to 12 calls the activity callback once and raises neither
  // count, banner nor tray call.
  notices().setOpenChannel(1);
  answerPoll(Json::array({meta(1, 12)}));
  poll();
  EXPECT_EQ(activity, 1);
  EXPECT_EQ(notices().unreadForGroup(1), 0);
  EXPECT_FALSE(notices().banner());
  EXPECT_TRUE(trayCalls.isEmpty());
}

TEST_F(NotificationTest, AnAnswerForAnEstablishmentLeftMeanwhileIsDropped) {
  CompanyInfo company = shop();
  company.establishmentIds.insert(QStringLiteral("Norte"), 8);
  signIn(company);
  answerPoll(Json::array({meta(1, 10)}));
  started();

  // The delay keeps this poll out while the establishment changes; it isn't awaited, so its answer
  // comes back after the switch.
  answerPoll(Json::array({meta(1, 20)}), 60);
  notices().pollNow();
  ASSERT_TRUE(notices().isPollInFlight());
  QCoro::waitFor(service().setCompany(company, QStringLiteral("Norte")));
  EXPECT_EQ(notices().establishmentId(), 8);
  settle();
  settle();  // the new establishment's own first poll, run after the stale one

  EXPECT_EQ(notices().totalUnreadCount(), 0);
  EXPECT_FALSE(notices().banner());
  EXPECT_TRUE(trayCalls.isEmpty());
  // Establishment 7 keeps its mark of 10, as the late answer with 20 was dropped. Establishment 8
  // has its own first poll, which records 20 silently, although the scripted reply still names
  // establishment 7.
  EXPECT_EQ(JsonValues::parseObject(storedMarks(7)), (Json{{"1", 10}}));
  EXPECT_EQ(JsonValues::parseObject(storedMarks(8)), (Json{{"1", 20}}));
}

TEST_F(NotificationTest, PollsEveryFiveSecondsInFrontAndTwelveBehindOneAtATime) {
  signInAtShop();
  // The slow answer keeps the first poll out while a second is asked for and the app goes to the
  // back; the single request counted below shows that neither started another.
  answerPoll(Json::array({meta(1, 10)}), 60);
  QCoro::waitFor(notices().start());
  EXPECT_EQ(notices().pollPeriodMs(), 5000);
  EXPECT_TRUE(notices().isPollInFlight());
  notices().pollNow();
  notices().didChangeAppLifecycleState(Qt::ApplicationInactive);
  EXPECT_EQ(notices().pollPeriodMs(), 12000);
  settle();
  EXPECT_EQ(teamRequests(QStringLiteral("team_poll")).size(), 1);
  notices().didChangeAppLifecycleState(Qt::ApplicationActive);
  EXPECT_EQ(notices().pollPeriodMs(), 5000);
}

TEST_F(NotificationTest, DemoSessionsNeverPoll) {
  signIn(shop());
  QCoro::waitFor(service().logout());
  QCoro::waitFor(notices().start());
  EXPECT_EQ(notices().pollPeriodMs(), 0);
  EXPECT_TRUE(teamRequests(QStringLiteral("team_poll")).isEmpty());
}

TEST_F(NotificationTest, SwitchedOffStillCountsButStaysSilent) {
  signInAtShop();
  answerPoll(Json::array({meta(1, 10), meta(2, 4)}));
  started();
  QCoro::waitFor(notices().setNotificationsEnabled(false));
  EXPECT_EQ(store->getBool(IxaTeamNotificationService::notificationsEnabledKey()), false);
  answerPoll(Json::array({meta(1, 11), meta(2, 5)}));
  poll();
  EXPECT_EQ(notices().totalUnreadCount(), 2);
  ASSERT_TRUE(notices().banner());
  // Both groups have news in one poll and both are counted, but there is one banner, and it goes
  // to the later group in the reply.
  EXPECT_EQ(notices().banner()->groupId, 2);
  EXPECT_TRUE(trayCalls.isEmpty());
  EXPECT_TRUE(sounds->played().isEmpty());
}

TEST_F(NotificationTest, ATrayTapClearsTheGroupAndOpensIt) {
  signInAtShop();
  answerPoll(Json::array({meta(3, 10)}));
  started();
  answerPoll(Json::array({meta(3, 11)}));
  poll();
  qint64 opened = 0;
  notices().onOpenChannelRequested = [&](qint64 groupId) { opened = groupId; };
  // Checked before it is called by hand: the service must have set this callback on the window
  // service, which SetUp put in place before start().
  ASSERT_TRUE(window->onTeamNotificationTap);
  window->onTeamNotificationTap(3);
  EXPECT_EQ(opened, 3);
  EXPECT_EQ(notices().unreadForGroup(3), 0);
  EXPECT_FALSE(notices().banner());
}

TEST_F(NotificationTest, ABrokenIdEndsThePollWithAWarning) {
  signInAtShop();
  answerPoll(Json::array({meta(1, 10)}));
  started();
  // "uno" can't be read as an id, which makes the poll fail halfway. The in-flight flag must be
  // cleared even then, because a poll asked for while one is out starts no request.
  answerTeam(QStringLiteral("team_poll"), FakeReply::json(summary(Json::array({Json{{"id", "uno"}, {"last_msg_id", 3}}}))));
  poll();
  EXPECT_TRUE(logged(QStringLiteral("[IxaTeamNotificationService] pollNow warning: ")));
  EXPECT_FALSE(notices().isPollInFlight());
}

}  // namespace
