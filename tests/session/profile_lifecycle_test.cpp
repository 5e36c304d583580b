/*
 * Follows a stored session through its life: read at start, renewed, refreshed from the server,
 * saved under protection, and ended by a sign-out that must still hold at the next start. A new
 * start is played by calling resetForTests on the service and then init, while the store and the
 * files stay as they were. Store, protection, record of ended sessions and damage notices are
 * process-wide instances that the tests swap or reset to make one of them fail. A test that
 * installs its own record of ended sessions has to put the fixture's back before its own goes out
 * of scope.
 */
#include "session_fixture.h"

#include "core/damaged_data.h"
#include "support/full_disk.h"
#include "support/hang_bound.h"
#include "support/virtual_timers.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <array>

#include <sys/stat.h>

namespace {

class ProfileLifecycleTest : public SessionTest {
 protected:
  // Gives the profile as clear JSON, without protection. The start accepts this form and writes it
  // back protected, as TokenRestsProtectedInThePreferencesFile shows.
  static QString storedForm(const UserProfile& profile) {
    return QString::fromUtf8(JsonValues::dumpUtf8(profile.toJson()));
  }
  // The establishment decides how a start without network ends: Centro has an id in shop() and
  // Norte has none.
  static UserProfile withToken(const std::optional<QString>& token, const QString& establishment = QStringLiteral("Centro")) {
    return UserProfile::defaultProfile().copyWith(
        {.company = shop(), .currentEstablishment = establishment, .token = token, .availableCompanies = QList<CompanyInfo>{shop()}});
  }
  void unreachableServer() { AppSettings::instance().overrideBaseUrl(QStringLiteral("http://127.0.0.1:1")); }
};

// A folder covered by something else, as a read-only mount over it does: its path no longer leads
// to it, nothing can be opened or made there, and what was open in it stays open. Uncovered, it is
// back as it was.
class CoveredFolder {
 public:
  // Moves the real folder aside and puts an empty file in its place, so that nothing can be opened
  // or created below the path. The file is made only once the move has worked. Files already open
  // follow the moved folder, since a rename does not touch open handles.
  explicit CoveredFolder(QString path) : _path(std::move(path)) {
    _covered = QDir().rename(_path, under()) && QFile(_path).open(QIODevice::WriteOnly);
  }
  ~CoveredFolder() { uncover(); }
  CoveredFolder(const CoveredFolder&) = delete;
  CoveredFolder& operator=(const CoveredFolder&) = delete;

  // Has to be asserted before a test relies on the cover; if the move or the file failed, writes
  // would still go through.
  bool holds() const { return _covered; }
  void uncover() {
    // The exchange makes this run once, even when the destructor follows an explicit call. The
    // file has to go first, because the folder cannot be renamed to a path that is taken.
    if (std::exchange(_covered, false) && QFile::remove(_path)) QDir().rename(under(), _path);
  }

 private:
  // A sibling of the folder, so that the move is a plain rename within the same parent.
  QString under() const { return _path + QStringLiteral(".under"); }
  QString _path;
  bool _covered = false;
};

// Lets the record's retries run on virtual time. The function returned here cancels the timer.
// Both functions hold the timers by reference, so the timers must outlive the record: declare them
// first.
EndedSessionRecord::Ticker tickerOn(VirtualTimers& timers) {
  return [&timers](int everyMs, std::function<void()> tick) {
    const ScreenTimers::Id id = timers.start(everyMs, std::move(tick), true);
    return std::function<void()>([&timers, id] { timers.cancel(id); });
  };
}

TEST_F(ProfileLifecycleTest, InitPaths) {
  // The name and the company differ from those in the stored profiles, so a profile showing "Ana
  // Ríos" proves that the refresh was applied.
  const Json refreshed = {{"status", "ok"},
                          {"user", {{"name", "Ana Ríos"}}},
                          {"companies", Json::array({{{"company_id", 9}, {"company_name", "Bodega Sol"},
                                                      {"establishments", Json::array({{{"id", 7}, {"name", "Centro"}}})}}})}};
  struct Case {
    const char* name;
    std::optional<QString> stored;
    bool serverUp;
    bool signedIn;
    // Whether the stored profile is still there after the start. A session that is not opened must
    // not stay behind, so this equals signedIn in each case.
    bool keyKept;
    // Whether the backend saw the refresh. It is false without network, where the attempt never
    // reaches the fake server.
    bool refreshSent;
    bool logsUnreadable = false;
  } cases[] = {
      {"empty store", std::nullopt, true, false, false, false},
      {"demo token", storedForm(withToken(ProfileService::demoToken())), true, false, false, false},
      {"local test token", storedForm(withToken(ProfileService::localTestToken())), true, false, false, false},
      {"empty token", storedForm(withToken(QString())), true, false, false, false},
      {"demo flag", storedForm(withToken(QStringLiteral("tok")).copyWith({.isDemo = true})), true, false, false, false},
      {"token with a line break", storedForm(withToken(QStringLiteral("tok\r\nX-Injected: yes"))), true, false, false, false},
      {"token with a NUL", storedForm(withToken(QString::fromUtf16(u"tok\u0000x", 5))), true, false, false, false},
      {"valid, server answers", storedForm(withToken(QStringLiteral("tok"))), true, true, true, true},
      {"valid, no network, both ids", storedForm(withToken(QStringLiteral("tok"))), false, true, true, false},
      {"valid, no network, establishment without id", storedForm(withToken(QStringLiteral("tok"), QStringLiteral("Norte"))), false,
       false, false, false},
      {"not JSON", QStringLiteral("{\"userName\": "), true, false, false, false, true},
      {"company of the wrong type", QStringLiteral("{\"company\": [1], \"token\": \"tok\"}"), true, false, false, false, true},
  };
  // Reserved, empty, demo and malformed tokens are dropped without asking the server. Without
  // network a valid token is enough only if company and establishment both have ids: Centro stays
  // signed in, Norte does not.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service().resetForTests();
    store->remove(ProfileService::profileKey());
    if (c.stored) store->setString(ProfileService::profileKey(), *c.stored);
    // Set in each round, because an earlier case may have pointed the address at the unreachable
    // port.
    AppSettings::instance().overrideBaseUrl(backend.baseUrl());
    if (!c.serverUp) unreachableServer();
    backend.on(QStringLiteral("businessapi"), QStringLiteral("me"), FakeReply::json(refreshed));
    backend.clearRequests();
    logLines.clear();
    // Made after the reset and the store changes, so that only signals from init are counted.
    QSignalSpy changed(&service(), &ProfileService::changed);

    QCoro::waitFor(service().init());

    EXPECT_TRUE(service().isLoaded());
    // A successful refresh announces the new profile before init announces the end of loading.
    EXPECT_EQ(changed.count(), c.refreshSent ? 2 : 1);
    EXPECT_EQ(service().isAuthenticated(), c.signedIn);
    EXPECT_EQ(store->contains(ProfileService::profileKey()), c.keyKept);
    EXPECT_EQ(backend.requestsFor(QStringLiteral("me")).size(), c.refreshSent ? 1 : 0);
    // A session that was not opened leaves the default profile, with no trace of the stored name
    // or token.
    if (!c.signedIn) {
      EXPECT_FALSE(service().profile().token.has_value());
      EXPECT_EQ(service().profile().userName, QStringLiteral("Usuario"));
    }
    if (c.refreshSent) {
      EXPECT_EQ(service().profile().userName, QStringLiteral("Ana Ríos"));
    }
    // Compared in both directions: a session rejected for its token must not be logged as
    // unreadable.
    EXPECT_EQ(logged(QStringLiteral("[ProfileService] Error al inicializar: ")), c.logsUnreadable);
  }
}

// A stored session that cannot be read is kept aside like any damaged value, and the user learns
// why they must sign in again, once a run.
TEST_F(ProfileLifecycleTest, AnUnreadableSessionIsKeptAsideAndTheUserIsToldWhy) {
  // The notice comes once a run, so one already given by another test in this process would keep
  // this one from appearing.
  DamagedData::instance().resetForTests();
  const QString unreadable = QStringLiteral("{\"userName\": ");
  store->setString(ProfileService::profileKey(), unreadable);

  QCoro::waitFor(service().init());
  EXPECT_FALSE(service().isAuthenticated());
  EXPECT_FALSE(store->contains(ProfileService::profileKey()));
  // The damaged text is kept unchanged under the profile's key with "_unreadable" added.
  EXPECT_EQ(store->getString(QStringLiteral("ixa_user_profile_v2_unreadable")), unreadable);
  const QList<DamagedData::Notice> told = DamagedData::instance().takePending();
  ASSERT_EQ(told.size(), 1);
  EXPECT_TRUE(told[0].message.contains(QStringLiteral("ingresar de nuevo"))) << told[0].message.toStdString();

  // Only the service is reset here, not the damage notices, so for those it is still the same run.
  // The text "[1]" is valid JSON but not an object. It replaces the copy kept before, and no
  // second notice is given.
  service().resetForTests();
  store->setString(ProfileService::profileKey(), QStringLiteral("[1]"));
  QCoro::waitFor(service().init());
  EXPECT_EQ(store->getString(QStringLiteral("ixa_user_profile_v2_unreadable")), QStringLiteral("[1]"));
  EXPECT_TRUE(DamagedData::instance().takePending().isEmpty());
  DamagedData::instance().resetForTests();
}

TEST_F(ProfileLifecycleTest, RenewedStoredTokenIsWrittenBackBeforeTheRefresh) {
  // The clock counts milliseconds and the claim seconds, hence the division. A clock at 1,000,000
  // ms gives 1000 + 60 = 1060, a token with one minute left, which is close enough to its end to
  // be renewed at start.
  const QByteArray claims = "{\"uid\":7,\"app\":\"business\",\"exp\":" + QByteArray::number(clock->nowMs() / 1000 + 60) + "}";
  const QString expiring = tokenWithClaims(claims);
  store->setString(ProfileService::profileKey(), storedForm(withToken(expiring)));
  QString storedAtRefresh;
  QByteArray bearerAtRefresh;
  // The store is read while the refresh request is being answered. A look after init could not
  // tell whether the write came before the request or after it.
  backend.on(QStringLiteral("businessapi"), QStringLiteral("me"), [&](const FakeRequest& request) {
    const QByteArray stored = store->getString(ProfileService::profileKey()).value_or(QString()).toLatin1();
    // By this time the stored text is protected, so it has to be unprotected before it can be
    // parsed.
    storedAtRefresh = JsonValues::text(JsonValues::parseObject(*DataProtection::instance().unprotect(stored)).value(), {"token"});
    bearerAtRefresh = request.header("Authorization");
    // The refresh fails on purpose, so its reply cannot replace the profile whose token is
    // compared below.
    return FakeReply::json({{"status", "error"}}, 500);
  });

  QCoro::waitFor(service().init());

  const QString renewed = *service().profile().token;
  EXPECT_NE(renewed, expiring);
  EXPECT_EQ(storedAtRefresh, renewed);
  EXPECT_EQ(bearerAtRefresh, "Bearer " + renewed.toLatin1());
}

TEST_F(ProfileLifecycleTest, TokenRestsProtectedInThePreferencesFile) {
  QTemporaryDir dir;
  // A real file is needed here, because the test looks at the bytes on disk and at the file's
  // permissions.
  auto fileStore = std::make_shared<SettingsPreferencesStore>(dir.filePath(QStringLiteral("preferences.ini")));
  PreferencesStore::setInstance(fileStore);
  const QString token = QStringLiteral("plain-session-token-XYZ");
  // An earlier version wrote the profile as clear JSON.
  fileStore->setString(ProfileService::profileKey(), storedForm(withToken(token)));
  const auto onDisk = [&] {
    QFile file(fileStore->fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  // Shows that the token can be found in the file at all; without this the later checks for its
  // absence would prove nothing.
  ASSERT_TRUE(onDisk().contains(token.toLatin1()));

  // Started offline: the refresh fails, and the clear text is gone all the same.
  unreachableServer();
  QCoro::waitFor(service().init());
  ASSERT_TRUE(service().isAuthenticated());
  EXPECT_EQ(*service().profile().token, token);
  // onDisk returns an empty array when the file cannot be read, and the next check would then pass
  // for the wrong reason. Finding the key name rules that out.
  EXPECT_TRUE(onDisk().contains("ixa_user_profile_v2"));
  EXPECT_FALSE(onDisk().contains(token.toLatin1()));

  QCoro::waitFor(service().setUserName(QStringLiteral("  Ana  ")));
  EXPECT_FALSE(onDisk().contains(token.toLatin1()));
  // The name is hidden as well as the token: the profile is protected as a whole.
  EXPECT_FALSE(onDisk().contains("Ana"));
  // The file also holds the user's typed questions: only its owner may read it.
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(fileStore->fileName()).constData(), &info), 0);
  // The mask keeps the permission bits only; 0600 is read and write for the owner and nothing for
  // others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // A new start has to get the token and the trimmed name back from the protected form.
  service().resetForTests();
  QCoro::waitFor(service().init());
  EXPECT_EQ(*service().profile().token, token);
  EXPECT_EQ(service().profile().userName, QStringLiteral("Ana"));
}

TEST_F(ProfileLifecycleTest, WithoutProtectionNoSessionIsStoredAndTheUserIsToldOnce) {
  // The folders on this path do not exist, so no key can be read or made there.
  KeyFileDataProtection unavailable(keyDir.filePath(QStringLiteral("missing/folder/key")));
  DataProtection::setInstance(&unavailable);
  store->setString(ProfileService::profileKey(), storedForm(withToken(QStringLiteral("clear-token"))));
  QSignalSpy told(&service(), &ProfileService::sessionNotKept);
  unreachableServer();

  QCoro::waitFor(service().init());
  EXPECT_TRUE(service().isAuthenticated());  // for this run
  // The clear token that lay in the store is removed as well. Without protection, no session is
  // better than a readable one.
  EXPECT_FALSE(store->contains(ProfileService::profileKey()));
  EXPECT_EQ(told.count(), 1);

  QCoro::waitFor(service().setUserName(QStringLiteral("Ana")));
  EXPECT_FALSE(store->contains(ProfileService::profileKey()));
  // The second save failed like the first, but the same user is not told again.
  EXPECT_EQ(told.count(), 1);
  EXPECT_TRUE(logged(QStringLiteral("[ProfileService] Error guardando perfil: protection at rest unavailable")));
}

TEST_F(ProfileLifecycleTest, AFailingStoreKeepsTheSessionInMemoryAndSignOutStillSignsOut) {
  // The sign-in comes before writes start to fail, so that a session is really stored for the
  // sign-out to deal with.
  signIn(shop());
  QSignalSpy told(&service(), &ProfileService::sessionNotKept);
  store->failWrites = true;

  QCoro::waitFor(service().setUserName(QStringLiteral("Ana")));
  // The change holds in memory although it could not be saved.
  EXPECT_EQ(service().profile().userName, QStringLiteral("Ana"));
  EXPECT_EQ(told.count(), 1);
  EXPECT_TRUE(logged(QStringLiteral("[ProfileService] Error guardando perfil: the preferences store refused the write")));

  QCoro::waitFor(service().logout());
  EXPECT_FALSE(service().isAuthenticated());
  // Removing the stored profile is a write too, so it is refused and the session stays in the
  // store.
  EXPECT_TRUE(logged(QStringLiteral("[ProfileService] Aviso en logout prefs: ")));
  // The stored session is still there, recorded as ended: the next start opens no account.
  ASSERT_TRUE(store->contains(ProfileService::profileKey()));
  // The record of ended sessions took the sign-out, so it holds and there is nothing to warn the
  // user about.
  EXPECT_EQ(service().takeSignedOutNotice(), std::nullopt);
  service().resetForTests();
  QCoro::waitFor(service().init());
  EXPECT_FALSE(service().isAuthenticated());
}

// Settings that cannot be written: each user is told that his session is not kept, and the
// sign-out of the one whose session stayed stored holds at the next start.
TEST_F(ProfileLifecycleTest, EveryUserIsToldAndASignOutTheStoreRefusedHoldsAtTheNextStart) {
  signIn(shop());
  ASSERT_TRUE(store->contains(ProfileService::profileKey()));
  QSignalSpy told(&service(), &ProfileService::sessionNotKept);
  store->failWrites = true;

  QCoro::waitFor(service().setUserName(QStringLiteral("Ana")));
  ASSERT_EQ(told.count(), 1);
  // The text depends on what the store still holds. Here it is the session saved at sign-in, which
  // a next start would open, although without the new name.
  EXPECT_EQ(service().takeSessionNotKeptMessage(), ProfileService::olderSessionKeptMessage());
  QCoro::waitFor(service().logout());
  ASSERT_TRUE(store->contains(ProfileService::profileKey()));
  // Recorded as ended: nothing is left that the next start would open.
  EXPECT_EQ(service().takeSignedOutNotice(), std::nullopt);

  // Company and establishment come with ids, and the list is part of the login reply, so no
  // refresh is needed.
  const Json company = {{"company_id", 9}, {"company_name", "Bodega Sol"},
                        {"establishments", Json::array({{{"id", 7}, {"name", "Centro"}}})}};
  backend.on(QStringLiteral("businessapi"), QStringLiteral("login"),
             FakeReply::json({{"status", "ok"}, {"token", "tok-beto"}, {"companies", Json::array({company})}}));
  ASSERT_TRUE(QCoro::waitFor(service().login(QStringLiteral("beto"), QStringLiteral("clave"))).success);
  // Being told once applies to a user, not to the run: the sign-out cleared it, and the next
  // user's failure counts anew.
  EXPECT_EQ(told.count(), 2);
  // What the store holds is the ended session of somebody else: Beto's is kept nowhere.
  EXPECT_EQ(service().takeSessionNotKeptMessage(), ProfileService::sessionNotKeptMessage());

  // The store still holds the first user's session, but it is recorded as ended, so neither
  // account is opened.
  service().resetForTests();
  QCoro::waitFor(service().init());
  EXPECT_FALSE(service().isAuthenticated());
}

// A config folder turned read-only: neither the store nor the record of ended sessions can be
// written. The user is told, and the next start, which could not hold a sign-out either, opens no
// account: it asks for the password.
TEST_F(ProfileLifecycleTest, ASignOutThatCannotBeHeldAnywhereIsToldAndTheNextStartOpensNoAccount) {
  signIn(shop());
  store->failWrites = true;
  // "key" is the file of the protection key, so no folder can be made below it and the record has
  // nowhere to write.
  EndedSessionRecord unwritable(keyDir.filePath(QStringLiteral("key/ended")));
  EndedSessionRecord::setInstance(&unwritable);

  QCoro::waitFor(service().logout());
  const std::optional<QString> notice = service().takeSignedOutNotice();
  ASSERT_TRUE(notice.has_value());
  EXPECT_TRUE(notice->startsWith(QStringLiteral("No se pudo cerrar la sesión en este equipo"))) << notice->toStdString();
  // The session is still stored and not recorded as ended, which is the situation the next start
  // has to cope with.
  ASSERT_TRUE(store->contains(ProfileService::profileKey()));
  service().resetForTests();
  QCoro::waitFor(service().init());
  EXPECT_FALSE(service().isAuthenticated());
  // The local record is about to be destroyed, so the shared pointer must not keep pointing at it.
  EndedSessionRecord::setInstance(endedRecord.get());
}

// A sign-out its folder refused at the time holds once the folder takes writes again: while Ixa
// still runs, or at the latest as it ends.
TEST_F(ProfileLifecycleTest, ASignOutTheFolderRefusedHoldsOnceTheFolderTakesWritesAgain) {
  for (const bool stillRunning : {true, false}) {
    SCOPED_TRACE(stillRunning ? "writable while running" : "writable as it ends");
    QTemporaryDir config;
    const QString blocker = config.filePath(QStringLiteral("session"));
    // An empty file stands where the record needs a folder, which blocks the record until the file
    // is removed.
    QFile(blocker).open(QIODevice::WriteOnly);
    const QString slot = blocker + QStringLiteral("/ended");
    service().resetForTests();
    // The previous round left the store refusing writes, and signIn needs a stored session.
    store->failWrites = false;
    signIn(shop());
    // Held by a pointer so that the test can choose the moment at which it ends.
    auto refusing = std::make_unique<EndedSessionRecord>(slot);
    EndedSessionRecord::setInstance(refusing.get());
    store->failWrites = true;

    QCoro::waitFor(service().logout());
    ASSERT_TRUE(service().takeSignedOutNotice().has_value());
    // The record is asked about a session by its stored text, so the text is taken from the store
    // just as it lies there.
    const QString stored = store->getString(ProfileService::profileKey()).value_or(QString());
    ASSERT_FALSE(stored.isEmpty());

    ASSERT_TRUE(QFile::remove(blocker));
    if (stillRunning) {
      // Each check makes a new record on the same path, so it sees what has been written and not
      // what the refused one holds in memory. The wait also lets pending events run.
      EXPECT_TRUE(QTest::qWaitFor([&] { return EndedSessionRecord(slot).ended(stored); }, kHangBoundMs));
    }
    // Stands for Ixa ending. In the second round nothing has waited since the folder became free,
    // so the pending sign-out has to be written by the destructor.
    refusing.reset();
    EndedSessionRecord next(slot);
    // The service must not go on using the destroyed record, so the new one is installed before
    // the next start.
    EndedSessionRecord::setInstance(&next);
    service().resetForTests();
    QCoro::waitFor(service().init());
    EXPECT_FALSE(service().isAuthenticated());
    EndedSessionRecord::setInstance(endedRecord.get());
  }
}

// The config folder stops taking writes while Ixa runs, and still takes none as it ends: the sign-out
// holds all the same, and is not told as failed.
TEST_F(ProfileLifecycleTest, ASignOutHoldsThoughItsFolderTakesNoWritesUntilIxaHasEnded) {
  signIn(shop());
  // Taken before the sign-out, to ask the record about this very session at the end.
  const QString stored = store->getString(ProfileService::profileKey()).value_or(QString());
  store->failWrites = true;
  {
    // This is the folder of the fixture's own record, which was opened before the cover came down
    // over it.
    CoveredFolder covered(keyDir.filePath(QStringLiteral("session")));
    ASSERT_TRUE(covered.holds());

    QCoro::waitFor(service().logout());
    EXPECT_EQ(service().takeSignedOutNotice(), std::nullopt);
    // The record ends while the folder is still covered; the cover is lifted only when the block
    // closes. Until a new record is installed below, nothing may use the service.
    endedRecord.reset();
  }
  // A new record on the same path reads what the old one managed to leave in the uncovered folder.
  endedRecord = std::make_unique<EndedSessionRecord>(keyDir.filePath(QStringLiteral("session/ended")));
  EndedSessionRecord::setInstance(endedRecord.get());
  ASSERT_TRUE(endedRecord->ended(stored));
  service().resetForTests();
  QCoro::waitFor(service().init());
  EXPECT_FALSE(service().isAuthenticated());
}

// A disk that frees up again changes nothing a watch sees: the refused record is tried again on a
// timer, and the sign-out holds without waiting for Ixa to end.
TEST_F(ProfileLifecycleTest, ASignOutAFullDiskRefusedIsWrittenOnceTheDiskFreesWhileIxaRuns) {
  // Declared before the record, whose ticker refers to it, so that it is destroyed after it.
  VirtualTimers timers(clock);
  const QString slot = keyDir.filePath(QStringLiteral("session/ended"));
  EndedSessionRecord record(slot, tickerOn(timers));
  EndedSessionRecord::setInstance(&record);
  signIn(shop());
  const QString stored = store->getString(ProfileService::profileKey()).value_or(QString());
  store->failWrites = true;
  {
    // The disk counts as full only inside this block, which covers the sign-out and its failed
    // write.
    const FullDisk full;
    QCoro::waitFor(service().logout());
  }
  ASSERT_TRUE(service().takeSignedOutNotice().has_value());
  // Nothing was written at once, so what is found after the timer has run must come from the
  // retry.
  ASSERT_FALSE(EndedSessionRecord(slot).ended(stored));

  QCoreApplication::processEvents();
  // One retry interval passes in virtual time, so the test does not really wait for it.
  timers.advance(EndedSessionRecord::kRetryMs);
  EXPECT_TRUE(EndedSessionRecord(slot).ended(stored));
  EndedSessionRecord::setInstance(endedRecord.get());
}

// At start no window listens yet: the failure waits, and its text says what the next start finds.
TEST_F(ProfileLifecycleTest, ASessionNotStoredAtStartIsToldOnceTheWindowAsks) {
  // With a minute left the token is renewed at start, and that forces a write, which the store
  // then refuses.
  const QByteArray claims = "{\"uid\":7,\"app\":\"business\",\"exp\":" + QByteArray::number(clock->nowMs() / 1000 + 60) + "}";
  // Already protected, so the renewal and not a missing protection is the reason for the write.
  const QString older = *DataProtection::instance().protect(storedForm(withToken(tokenWithClaims(claims))).toUtf8());
  store->setString(ProfileService::profileKey(), older);
  store->failWrites = true;
  unreachableServer();

  QCoro::waitFor(service().init());
  ASSERT_TRUE(service().isAuthenticated());
  // The store keeps the older session, and a later start would find that one. This is why the
  // message speaks of an older session.
  EXPECT_EQ(store->getString(ProfileService::profileKey()), older);
  EXPECT_EQ(service().takeSessionNotKeptMessage(), ProfileService::olderSessionKeptMessage());
  // Taking the message uses it up, so a window that asks twice shows it once.
  EXPECT_EQ(service().takeSessionNotKeptMessage(), std::nullopt);

  // Nothing stored left: the session lasts this run only.
  service().resetForTests();
  // Writes are allowed again for the cleanup and the new sign-in, and refused once more only after
  // the stored copy has been removed. In another order the store would still hold a session, and
  // the other message would be right.
  store->failWrites = false;
  store->remove(ProfileService::profileKey());
  signIn(shop());
  store->remove(ProfileService::profileKey());
  store->failWrites = true;
  QCoro::waitFor(service().setUserName(QStringLiteral("Ana")));
  EXPECT_EQ(service().takeSessionNotKeptMessage(), ProfileService::sessionNotKeptMessage());
}

// A key cut short stops nothing for good: it is kept aside, a new one is made, the user is told
// once, and the next sign-in is kept again.
TEST_F(ProfileLifecycleTest, ADamagedProtectionKeyIsReplacedAndLaterSessionsAreKept) {
  DamagedData::instance().resetForTests();
  const QString keyPath = keyDir.filePath(QStringLiteral("key"));
  // Protected with the intact key, so that the damage done next makes this stored session
  // unreadable.
  store->setString(ProfileService::profileKey(), *protection->protect(storedForm(withToken(QStringLiteral("tok"))).toUtf8()));
  QFile key(keyPath);
  ASSERT_TRUE(key.open(QIODevice::ReadWrite));
  ASSERT_TRUE(key.resize(10));
  key.close();
  // A new object has to read the key from the file; the old one might still work with the key it
  // has in memory.
  protection = std::make_unique<KeyFileDataProtection>(keyPath);
  DataProtection::setInstance(protection.get());
  QSignalSpy notKept(&service(), &ProfileService::sessionNotKept);

  QCoro::waitFor(service().init());
  EXPECT_FALSE(service().isAuthenticated());
  // The copy has the 10 bytes of the cut file, so it is the damaged key itself that was kept.
  EXPECT_EQ(QFileInfo(keyPath + QStringLiteral(".damaged")).size(), 10);
  const QList<DamagedData::Notice> told = DamagedData::instance().takePending();
  // Key and session are both lost, but the user gets one notice for the two.
  ASSERT_EQ(told.size(), 1);
  EXPECT_TRUE(told[0].message.contains(QStringLiteral("ingresar de nuevo"))) << told[0].message.toStdString();
  // The notice names the folder that holds the key, written the way the platform writes paths.
  EXPECT_TRUE(told[0].message.contains(QStringLiteral("«") + QDir::toNativeSeparators(QFileInfo(keyPath).absolutePath()) +
                                       QStringLiteral("»")))
      << told[0].message.toStdString();

  const Json company = {{"company_id", 9}, {"company_name", "Bodega Sol"},
                        {"establishments", Json::array({{{"id", 7}, {"name", "Centro"}}})}};
  backend.on(QStringLiteral("businessapi"), QStringLiteral("login"),
             FakeReply::json({{"status", "ok"}, {"token", "tok-2"}, {"companies", Json::array({company})}}));
  ASSERT_TRUE(QCoro::waitFor(service().login(QStringLiteral("ana"), QStringLiteral("clave"))).success);
  // The new session could be protected and stored, so no warning is sent.
  EXPECT_EQ(notKept.count(), 0);
  EXPECT_TRUE(DamagedData::instance().takePending().isEmpty());

  // The next run reads the new key and the session stored under it.
  service().resetForTests();
  // Again a new object: it shows that the replacement key was written to the file and does not
  // live only in the previous object.
  protection = std::make_unique<KeyFileDataProtection>(keyPath);
  DataProtection::setInstance(protection.get());
  // Without a server the session can come only from the store, and its company 9 and establishment
  // 7 have the ids that an offline start needs.
  unreachableServer();
  QCoro::waitFor(service().init());
  EXPECT_TRUE(service().isAuthenticated());
  EXPECT_EQ(service().profile().token, QStringLiteral("tok-2"));
  DamagedData::instance().resetForTests();
}

TEST_F(ProfileLifecycleTest, LogoutKeepsTheThemeAndForgetsTheSession) {
  signIn(shop());
  service().setDarkMode(true);
  // A leftover key outside the profile, which the sign-out has to remove too.
  store->setString(QStringLiteral("base_url"), QStringLiteral("http://old"));
  QSignalSpy changed(&service(), &ProfileService::changed);

  QCoro::waitFor(service().logout());

  EXPECT_EQ(changed.count(), 1);
  EXPECT_FALSE(service().isAuthenticated());
  EXPECT_TRUE(service().isDarkMode());
  EXPECT_FALSE(store->contains(ProfileService::profileKey()));
  EXPECT_FALSE(store->contains(QStringLiteral("base_url")));
  // The sign-out is a local matter and sends nothing to the server.
  EXPECT_TRUE(backend.requests().isEmpty());
  // A start after the sign-out finds no session but still the dark theme, which is stored apart
  // from the profile.
  QCoro::waitFor(service().init());
  EXPECT_FALSE(service().isAuthenticated());
  EXPECT_TRUE(service().isDarkMode());
}

TEST_F(ProfileLifecycleTest, SmallSetters) {
  signIn(shop());
  QSignalSpy changed(&service(), &ProfileService::changed);
  // A name of blanks only is ignored: it changes nothing and sends no signal.
  QCoro::waitFor(service().setUserName(QStringLiteral("   ")));
  EXPECT_EQ(changed.count(), 0);

  // Two turns lead back to the light theme, but each one sends its signal, and the store ends up
  // with an explicit false instead of no value.
  service().toggleDarkMode();
  service().toggleDarkMode();
  EXPECT_FALSE(service().isDarkMode());
  EXPECT_EQ(store->getBool(ProfileService::darkModeKey()), std::optional<bool>(false));
  EXPECT_EQ(changed.count(), 2);

  backend.on(QStringLiteral("businessapi"), QStringLiteral("credits_overview"), FakeReply::json({{"credits", {{"balance", 10}}}}));
  QCoro::waitFor(service().setCompany(shop(), QStringLiteral("Norte")));
  EXPECT_EQ(service().profile().currentEstablishment, QStringLiteral("Norte"));
  // Two signals from the theme and one from setCompany, which changes company and establishment in
  // a single step.
  EXPECT_EQ(changed.count(), 3);
  // The stored profile is protected, so it must be unprotected before it can be read as JSON.
  const auto stored = JsonValues::parseObject(
      *DataProtection::instance().unprotect(store->getString(ProfileService::profileKey())->toLatin1()));
  EXPECT_EQ(JsonValues::text(*stored, {"currentEstablishment"}), QStringLiteral("Norte"));
}

TEST(ServerReach, ReservedAndDemoSessionsStayAwayFromTheServer) {
  using Use = ProfileService::ServerUse;
  // The order here gives the flags in `reaches` their meaning. A new use needs an entry at the
  // same place in each row and a larger array.
  const Use uses[] = {Use::ProfileRefresh, Use::CreditsOverview, Use::CloudFiles, Use::AssistantChat, Use::VoucherEmail, Use::Team};
  // Being authenticated and being allowed to reach the server are separate questions. The demo
  // token is not authenticated, yet it may refresh the profile, use the chat and send vouchers.
  // The local test token is authenticated, yet it reaches only the refresh and the credits. The
  // demo flag blocks all six uses, even with a plain token.
  struct Case {
    const char* name;
    std::optional<QString> token;
    bool isDemo;
    bool authenticated;
    std::array<bool, 6> reaches;  // in the order of `uses`
  } cases[] = {
      {"no token", std::nullopt, false, false, {false, false, false, false, false, false}},
      {"empty token", QString(), false, false, {false, false, false, false, false, false}},
      {"plain token", QStringLiteral("tok"), false, true, {true, true, true, true, true, true}},
      {"demo flag", QStringLiteral("tok"), true, false, {false, false, false, false, false, false}},
      {"demo token", ProfileService::demoToken(), false, false, {true, false, false, true, true, false}},
      {"local test token", ProfileService::localTestToken(), false, true, {true, true, false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both functions take the profile as an argument, so no service, store or backend is needed
    // here.
    const UserProfile profile = UserProfile::defaultProfile().copyWith({.token = c.token, .isDemo = c.isDemo});
    EXPECT_EQ(ProfileService::isAuthenticated(profile), c.authenticated);
    // A failure prints the index into `uses`; 3, for instance, is the assistant chat.
    for (size_t i = 0; i < std::size(uses); ++i) EXPECT_EQ(ProfileService::mayReachServer(uses[i], profile), c.reaches[i]) << i;
  }
}

}  // namespace
