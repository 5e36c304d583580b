/*
 * Checks which mascot states are allowed on a given date, which one is featured, and how the
 * configuration behind these answers is fetched, kept and replaced. The plain tests call the
 * MascotConfiguration functions with a configuration and a date and need no service or clock. The
 * MascotServiceTest cases go through ProfileService, where a reply from the backend ends up both
 * in memory and in the preferences store, and where the date comes from an injected clock. Signals
 * are counted from the moment the spy is made, so a test puts its starting configuration in place
 * before that.
 */
#include "services/session/mascot_configuration.h"
#include "signed_in_profile.h"
#include "support/hang_bound.h"

#include <QTest>

namespace {

// 2026 is not a leap year, so the one case for 29 February passes 2028 itself; in 2026 that date
// would be invalid.
QDate day(int month, int dayOfMonth, int year = 2026) { return QDate(year, month, dayOfMonth); }

}  // namespace

TEST(MascotConfiguration, SeasonalWindowsOnTheirBoundaryDates) {
  struct Case {
    const char* state;
    QDate date;
    bool enabled;
  };
  // Both ends of a window belong to it: christmas runs from 1 to 26 December, and newyear takes
  // over on the 27th and runs across the year's end to 6 January. Valentine ends on 16 February,
  // so 29 February is outside. Birthday has no window and is off without configuration, while idle
  // and names the code does not know are on. "Christmas " with a capital and a blank shows that
  // the name is trimmed and lowered.
  const Case cases[] = {
      {"christmas", day(11, 30), false}, {"christmas", day(12, 1), true},  {"christmas", day(12, 26), true},
      {"christmas", day(12, 27), false}, {"newyear", day(12, 26), false},  {"newyear", day(12, 27), true},
      {"newyear", day(12, 31), true},    {"newyear", day(1, 1), true},     {"newyear", day(1, 6), true},
      {"newyear", day(1, 7), false},     {"halloween", day(10, 19), false}, {"halloween", day(10, 20), true},
      {"halloween", day(11, 2), true},   {"halloween", day(11, 3), false}, {"fiestaspatrias", day(6, 30), false},
      {"fiestaspatrias", day(7, 1), true}, {"fiestaspatrias", day(7, 31), true},
      {"fiestaspatrias", day(8, 1), false}, {"valentine", day(1, 31), false}, {"valentine", day(2, 1), true},
      {"valentine", day(2, 16), true},   {"valentine", day(2, 17), false}, {"valentine", day(2, 29, 2028), false},
      {"birthday", day(3, 5), false},    {"idle", day(3, 5), true},        {"Christmas ", day(12, 10), true},
      {"unknown_state", day(3, 5), true},
  };
  for (const Case& c : cases) {
    // An empty configuration leaves the decision to the calendar alone.
    EXPECT_EQ(MascotConfiguration::isStateEnabled(Json::object(), QString::fromUtf8(c.state), c.date), c.enabled)
        << c.state << " " << c.date.toString(Qt::ISODate).toStdString();
  }
}

TEST(MascotConfiguration, EnabledStatesFromEachConfigurationKey) {
  struct Case {
    const char* name;
    Json config;
    const char* state;
    QDate date;
    bool enabled;
  };
  // The cases fix who wins. force_disabled beats force_enabled, force_enabled beats the effective
  // list and the season, and a non-empty effective list shuts out what it does not name, even a
  // state in season. An enabled_map entry also overrides the season, in both directions. Names in
  // force_disabled and force_enabled match in any letter case, but enabled_map keys must match
  // exactly: "Music" set to false leaves music on. A map value that is not a boolean turns the
  // state off, whereas a member of the wrong type is passed over.
  const Case cases[] = {
      {"force_disabled", Json{{"force_disabled", {"THINKING"}}}, "thinking", day(3, 5), false},
      {"disabled wins over enabled", Json{{"force_disabled", {"music"}}, {"force_enabled", {"music"}}}, "music",
       day(3, 5), false},
      {"force_enabled out of season", Json{{"force_enabled", {"Halloween"}}}, "halloween", day(5, 1), true},
      {"force_enabled birthday", Json{{"force_enabled", {"birthday"}}}, "birthday", day(5, 1), true},
      {"effective list admits", Json{{"effective_enabled_states", {"idle"}}}, "idle", day(3, 5), true},
      {"effective list excludes", Json{{"effective_enabled_states", {"idle"}}}, "thinking", day(3, 5), false},
      {"effective list excludes season", Json{{"effective_enabled_states", {"idle"}}}, "christmas", day(12, 10),
       false},
      {"effective list and force_enabled", Json{{"effective_enabled_states", {"idle"}}, {"force_enabled", {"birthday"}}},
       "birthday", day(3, 5), true},
      {"empty effective list is ignored", Json{{"effective_enabled_states", Json::array()}}, "thinking", day(3, 5),
       true},
      {"enabled_map off in season", Json{{"enabled_map", {{"halloween", false}}}}, "halloween", day(10, 25), false},
      {"enabled_map on out of season", Json{{"enabled_map", {{"halloween", true}}}}, "halloween", day(5, 1), true},
      {"enabled_map birthday", Json{{"enabled_map", {{"birthday", true}}}}, "birthday", day(3, 5), true},
      {"enabled_map needs a boolean", Json{{"enabled_map", {{"music", "true"}}}}, "music", day(3, 5), false},
      {"enabled_map keys are exact", Json{{"enabled_map", {{"Music", false}}}}, "music", day(3, 5), true},
      {"malformed members skipped",
       Json{{"force_disabled", "music"}, {"effective_enabled_states", "idle"}, {"enabled_map", Json::array()}}, "music",
       day(3, 5), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MascotConfiguration::isStateEnabled(c.config, QString::fromUtf8(c.state), c.date), c.enabled) << c.name;
  }
}

TEST(MascotConfiguration, FeaturedState) {
  struct Case {
    const char* name;
    Json config;
    QDate date;
    const char* featured;
  };
  // A valid effective_featured comes before featured_state: on 25 October halloween is allowed and
  // wins, on 1 May it is not and music is used. An effective "idle" means nothing is featured, and
  // so does "none" in featured_first, which is heeded before effective_featured. "auto" gives the
  // state whose season is running, or an enabled birthday. A chosen state must still be allowed on
  // the date, so christmas in July gives an empty name.
  const Case cases[] = {
      {"no configuration", Json::object(), day(12, 10), ""},
      {"auto in July", Json{{"featured_state", "auto"}}, day(7, 15), "fiestaspatrias"},
      {"auto on 27 December", Json{{"featured_state", "AUTO"}}, day(12, 27), "newyear"},
      {"auto out of every season", Json{{"featured_state", "auto"}}, day(5, 1), ""},
      {"auto with birthday on", Json{{"featured_state", "auto"}, {"enabled_map", {{"birthday", true}}}}, day(5, 1),
       "birthday"},
      {"named state out of season", Json{{"featured_state", "christmas"}}, day(7, 15), ""},
      {"named state trimmed", Json{{"featured_state", " Christmas "}}, day(12, 5), "christmas"},
      {"first choice wins", Json{{"featured_first", "music"}, {"featured_state", "idle"}}, day(3, 5), "music"},
      {"null first choice skipped", Json{{"featured_first", nullptr}, {"featured_state", "music"}}, day(3, 5), "music"},
      {"none", Json{{"featured_first", "none"}, {"effective_featured", "christmas"}}, day(12, 5), ""},
      {"effective idle", Json{{"featured_state", "music"}, {"effective_featured", "idle"}}, day(3, 5), ""},
      {"effective allowed first", Json{{"featured_state", "music"}, {"effective_featured", "halloween"}}, day(10, 25),
       "halloween"},
      {"effective not allowed", Json{{"featured_state", "music"}, {"effective_featured", "halloween"}}, day(5, 1),
       "music"},
      {"disabled featured", Json{{"featured_state", "music"}, {"force_disabled", {"music"}}}, day(3, 5), ""},
      {"effective auto", Json{{"effective_featured", "auto"}}, day(12, 5), "christmas"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MascotConfiguration::effectiveFeaturedState(c.config, c.date), QString::fromUtf8(c.featured)) << c.name;
  }
}

TEST(MascotConfiguration, FeaturedWeightClampedWithDefaultFour) {
  // The weight is held between 1 and 10: 0 and -3 rise to 1, and 25 falls to 10. A string holding
  // a whole number is accepted. Whatever is not a whole number gives the default instead of being
  // rounded, so 7.5 becomes 4 and not 7 or 8.
  const std::pair<Json, int> cases[] = {
      {Json::object(), 4},
      {Json{{"featured_weight", 0}}, 1},
      {Json{{"featured_weight", -3}}, 1},
      {Json{{"featured_weight", 25}}, 10},
      {Json{{"featured_weight", "7"}}, 7},
      {Json{{"featured_weight", 7.5}}, 4},
      {Json{{"featured_weight", "mucho"}}, 4},
      {Json{{"featured_weight", nullptr}}, 4},
  };
  for (const auto& [config, weight] : cases) EXPECT_EQ(MascotConfiguration::featuredWeight(config), weight) << config.dump();
}

TEST(MascotConfiguration, PortalBackground) {
  // default_portal_bg is read before portal_bg. A null there is passed over, so "Selva" from
  // portal_bg counts, but a blank string is taken as an answer and gives "auto" although portal_bg
  // says "selva". Names are trimmed and lowered, and two are mapped: aura becomes holo_ring and
  // fiestas becomes festive. The user's own choice, the second column, beats the configuration.
  const std::tuple<Json, QString, QString> cases[] = {
      {Json::object(), {}, QStringLiteral("auto")},
      {Json{{"default_portal_bg", " Aura "}}, {}, QStringLiteral("holo_ring")},
      {Json{{"portal_bg", "FIESTAS"}}, {}, QStringLiteral("festive")},
      {Json{{"default_portal_bg", "  "}, {"portal_bg", "selva"}}, {}, QStringLiteral("auto")},
      {Json{{"default_portal_bg", nullptr}, {"portal_bg", "Selva"}}, {}, QStringLiteral("selva")},
      {Json{{"default_portal_bg", "aura"}}, QStringLiteral("none"), QStringLiteral("none")},
  };
  for (const auto& [config, userOverride, expected] : cases) {
    EXPECT_EQ(MascotConfiguration::effectivePortalBg(config, userOverride), expected) << config.dump();
  }
}

class MascotServiceTest : public SignedInProfileTest {
 protected:
  // Replaces the reply set before, so a test can change the server's answer between two fetches.
  void answer(const FakeReply& reply) {
    backend.on(QStringLiteral("businessapi"), QStringLiteral("get_mascot_config"), reply);
  }
  bool fetch() { return QCoro::waitFor(service().fetchMascotConfigFromServer()); }
  // Reads the store directly and not through the service, to tell what was saved from what is only
  // in memory. The configuration is stored as clear JSON, unlike the profile.
  std::optional<Json> storedConfig() const {
    const std::optional<QString> text = store->getString(ProfileService::mascotConfigKey());
    return text ? JsonValues::parseObject(*text) : std::nullopt;
  }
};

TEST_F(MascotServiceTest, FetchStoresTheConfigurationAndNotifiesOnlyOnChange) {
  const Json config{{"featured_state", "auto"}, {"featured_weight", 6}, {"default_portal_bg", "aura"}};
  answer(FakeReply::json({{"status", "ok"}, {"mascot_config", config}}));
  QSignalSpy changed(&service(), &ProfileService::changed);

  // True means that a usable configuration arrived, not that something changed: the second fetch
  // below brings the same one and also returns true, but without a signal.
  EXPECT_TRUE(fetch());
  const FakeRequest& request = backend.requests().first();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.query.toString(), QStringLiteral("action=businessapi&action_type=get_mascot_config"));
  EXPECT_EQ(request.header("Accept"), "application/json");
  // The configuration is asked for without the session token.
  EXPECT_FALSE(request.hasHeader("Authorization"));
  EXPECT_EQ(service().mascotConfig(), config);
  EXPECT_EQ(storedConfig(), config);
  EXPECT_EQ(changed.size(), 1);
  EXPECT_EQ(service().featuredWeight(), 6);
  EXPECT_EQ(service().getEffectivePortalBg(), QStringLiteral("holo_ring"));

  EXPECT_TRUE(fetch());
  EXPECT_EQ(changed.size(), 1);

  // A reply that is the configuration itself.
  const Json bare{{"force_disabled", {"music"}}};
  answer(FakeReply::json(bare));
  EXPECT_TRUE(fetch());
  // The new configuration replaces the old one as a whole. Nothing is merged, so the weight and
  // the background from the first reply are gone.
  EXPECT_EQ(service().mascotConfig(), bare);
  EXPECT_EQ(changed.size(), 2);
}

TEST_F(MascotServiceTest, FailedFetchesKeepTheStoredConfiguration) {
  const Json config{{"featured_state", "christmas"}};
  // Put in place before the spy exists, so that the count of zero at the end covers the failed
  // fetches alone.
  QCoro::waitFor(service().syncMascotConfig(config, false));
  QSignalSpy changed(&service(), &ProfileService::changed);
  // An empty configuration counts as a failure too, and a good body with status 500 is not used.
  // The unreadable body and the stalled reply stand at the end because the last check reads the
  // last log line, and these are the kinds that get logged.
  const FakeReply replies[] = {
      FakeReply::json({{"mascot_config", Json::object()}}),
      FakeReply::json({{"mascot_config", "christmas"}}),
      FakeReply::json(Json::object()),
      FakeReply::json({{"mascot_config", {{"featured_state", "halloween"}}}}, 500),
      FakeReply::json(Json::array({config})),
      FakeReply::raw("<html>", 200),
      FakeReply::json({{"mascot_config", {{"featured_state", "halloween"}}}}).stalled(),
  };
  for (const FakeReply& reply : replies) {
    answer(reply);
    EXPECT_FALSE(fetch()) << reply.body.toStdString();
    // Memory and store are checked after each reply, as a failure may not clear either of them.
    EXPECT_EQ(service().mascotConfig(), config);
    EXPECT_EQ(storedConfig(), config);
  }
  EXPECT_EQ(changed.size(), 0);
  // Transport failures and unreadable bodies are logged, plain refusals are not.
  EXPECT_TRUE(logLines.last().startsWith(QStringLiteral("[ProfileService] fetchMascotConfigFromServer warning: ")));
}

TEST_F(MascotServiceTest, AnOlderReplyNeverOverwritesANewerOne) {
  const Json older{{"featured_state", "older"}};
  const Json newer{{"featured_state", "newer"}};
  // The queued reply serves one request, the first; the one set by answer serves the next. The 300
  // ms delay makes the older configuration arrive after the newer one.
  backend.queue(QStringLiteral("businessapi"), QStringLiteral("get_mascot_config"),
                FakeReply::json({{"mascot_config", older}}).withDelay(300));
  answer(FakeReply::json({{"mascot_config", newer}}));

  QCoro::Task<bool> first = service().fetchMascotConfigFromServer();
  // The second fetch may start only when the first has reached the backend. Otherwise the second
  // could take the queued, delayed reply and the order would be turned round. The bound is only an
  // upper limit; the wait ends as soon as the request is there.
  ASSERT_TRUE(QTest::qWaitFor([&] { return backend.requests().size() == 1; }, kHangBoundMs));
  QCoro::Task<bool> second = service().fetchMascotConfigFromServer();

  EXPECT_TRUE(QCoro::waitFor(second));
  EXPECT_EQ(service().mascotConfig(), newer);
  // The reply itself was fine, but it answers a request older than the configuration now held, so
  // it is dropped and the fetch reports false.
  EXPECT_FALSE(QCoro::waitFor(first));
  EXPECT_EQ(service().mascotConfig(), newer);
  EXPECT_EQ(storedConfig(), newer);
}

TEST_F(MascotServiceTest, ConfigurationFromALoginIsNewerThanAFetchInFlight) {
  const Json fromLogin{{"featured_state", "login"}};
  answer(FakeReply::json({{"mascot_config", {{"featured_state", "fetched"}}}}).withDelay(200));
  QCoro::Task<bool> inFlight = service().fetchMascotConfigFromServer();
  // The request must be under way before the login's configuration is put in, or the fetch would
  // be the newer of the two.
  ASSERT_TRUE(QTest::qWaitFor([&] { return backend.requests().size() == 1; }, kHangBoundMs));
  QCoro::waitFor(service().syncMascotConfig(fromLogin, false));
  // Not only a later fetch but also a direct sync makes a running fetch outdated.
  EXPECT_FALSE(QCoro::waitFor(inFlight));
  EXPECT_EQ(service().mascotConfig(), fromLogin);
}

TEST_F(MascotServiceTest, SeasonalAnswersFollowTheInjectedClock) {
  // One minute before midnight, local time, on the last day of the christmas window.
  clock->set(QDateTime(QDate(2026, 12, 26), QTime(23, 59)).toMSecsSinceEpoch());
  EXPECT_TRUE(service().isMascotStateEnabled(QStringLiteral("christmas")));
  EXPECT_FALSE(service().isMascotStateEnabled(QStringLiteral("newyear")));
  // 60,000 ms lead to 00:00 on 27 December, the first moment of newyear. Nothing is reloaded in
  // between, so the answers must be worked out from the clock at each call.
  clock->advance(60 * 1000);
  EXPECT_FALSE(service().isMascotStateEnabled(QStringLiteral("christmas")));
  EXPECT_TRUE(service().isMascotStateEnabled(QStringLiteral("newyear")));

  QCoro::waitFor(service().syncMascotConfig(Json{{"featured_state", "auto"}}, true));
  // The clock still stands on 27 December, so "auto" resolves to newyear.
  EXPECT_EQ(service().getEffectiveFeaturedState(), QStringLiteral("newyear"));
}

TEST_F(MascotServiceTest, UserPortalBackgroundOverride) {
  QCoro::waitFor(service().syncMascotConfig(Json{{"default_portal_bg", "fiestas"}}, false));
  QSignalSpy changed(&service(), &ProfileService::changed);
  // The blanks are cut off before the value is used and stored.
  service().setUserPortalBgOverride(QStringLiteral(" none "));
  EXPECT_EQ(service().getEffectivePortalBg(), QStringLiteral("none"));
  EXPECT_EQ(store->getString(ProfileService::portalBgKey()), QStringLiteral("none"));
  // Setting the same value again still sends a signal, which makes three in all for the three
  // calls.
  service().setUserPortalBgOverride(QStringLiteral("none"));
  // A blank value takes the override back: its key leaves the store, and the configured "fiestas"
  // applies again as "festive".
  service().setUserPortalBgOverride(QStringLiteral("  "));
  EXPECT_EQ(service().getEffectivePortalBg(), QStringLiteral("festive"));
  EXPECT_FALSE(store->contains(ProfileService::portalBgKey()));
  EXPECT_EQ(changed.size(), 3);
}
