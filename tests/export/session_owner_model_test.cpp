// Generated sequences of two users at one computer: signing in and out, refusals, establishment
// switches, phone files arriving, listings and polls that fail, settings that cannot be written,
// and restarts. After every step nothing of one user is shown for the other, every user whose
// session cannot be stored is told, and a restart opens exactly the session that was left stored
// and not ended.
#include "cloud_fixture.h"

#include "services/session/ended_session_record.h"
#include "services/session/session_epoch.h"
#include "services/session/session_refusal.h"
#include "support/whole_range.h"

#include <QSignalSpy>
#include <rapidcheck/gtest.h>

#include <array>
#include <ostream>

namespace {

// The order of these values must match kNames in showValue, which is indexed by the value itself.
enum class Kind { signIn, signOut, refusal, switchEstablishment, fileArrives, listing, poll, settingsFail, restart };

// One generated step. The fields are drawn for every kind, but run reads user only for signIn, and
// fails only for listing, poll and settingsFail.
struct Step {
  Kind kind = Kind::signIn;
  // Who signs in; whether a listing or poll fails; whether the settings fail.
  int user = 0;
  bool fails = false;
};

// RapidCheck prints the steps of a failing case through this overload. The fails flag is printed
// for any kind, so "sign in beto (fails)" is an ordinary sign-in whose flag was drawn but has no
// effect.
void showValue(const Step& step, std::ostream& os) {
  static const char* const kNames[] = {"sign in", "sign out", "refusal", "switch", "file arrives",
                                       "listing", "poll",     "settings fail", "restart"};
  os << kNames[int(step.kind)] << (step.kind == Kind::signIn ? (step.user ? " beto" : " ana") : "")
     << (step.fails ? " (fails)" : "");
}

const std::array<const char*, 2> kUsers{"ana", "beto"};

// Holds the model beside the real services: run drives the services, follow moves signedIn, stored
// and expectedTold the same way, and check compares the two. Between steps, stored is either empty
// or equal to signedIn.
class SessionOwnerModel : public CloudTest {
 protected:
  void SetUp() override {
    CloudTest::SetUp();
    EndedSessionRecord::setInstance(&record);
    // Any user name is accepted, and its token is "tok-" plus the name, which ownerOf later turns
    // back into a user.
    backend.on(kBusiness, QStringLiteral("login"), [this](const FakeRequest& request) {
      const QString user = JsonValues::text(request.json(), {"username"});
      Json company = {{"company_id", 9},
                      {"company_name", "Bodega Sol"},
                      {"establishments", Json::array({{{"id", 7}, {"name", "Centro"}}, {{"id", 8}, {"name", "Norte"}}})}};
      return FakeReply::json({{"status", "ok"},
                              {"token", ("tok-" + user).toStdString()},
                              {"user", {{"name", user.toStdString()}}},
                              {"companies", Json::array({company})}});
    });
    // The files are chosen by the token the request carries, not by signedIn. A request sent with
    // the other user's token therefore brings that user's file names, and check sees the wrong
    // prefix.
    backend.on(kBusiness, QStringLiteral("cloud_files_list"), [this](const FakeRequest& request) {
      if (listFails) return FakeReply::json({{"status", "error"}}, 503);
      Json items = Json::array();
      for (const QString& name : filesOf(ownerOf(request))) items.push_back(file(name));
      return FakeReply::json({{"status", "ok"}, {"items", items}});
    });
    backend.on(kBusiness, QStringLiteral("desktop_drop_poll"), [this](const FakeRequest& request) {
      if (pollFails) return FakeReply::json({{"status", "error"}}, 503);
      Json files = Json::array();
      for (const QString& name : filesOf(ownerOf(request))) files.push_back(file(name));
      return FakeReply::json({{"status", "ok"}, {"files", files}});
    });
  }

  void TearDown() override {
    // The record is a member of this fixture, so the global pointer to it is cleared before the
    // fixture goes away.
    EndedSessionRecord::setInstance(nullptr);
    CloudTest::TearDown();
  }

  // The user a request's token names; -1 for none.
  static int ownerOf(const FakeRequest& request) {
    const QByteArray authorization = request.header("Authorization");
    for (int user = 0; user < int(kUsers.size()); ++user) {
      if (authorization == QByteArray("Bearer tok-") + kUsers[user]) return user;
    }
    return -1;
  }

  // The -1 of ownerOf must not reach the array, so a request without a known token gets an empty
  // list.
  QStringList filesOf(int user) const { return user < 0 ? QStringList() : serverFiles[user]; }

  // Every file carries its owner's name and a number no other file has.
  Json file(const QString& name) const {
    // The number is cut out of the name: "ana-3.pdf" gives "3.pdf" after the dash, then "3" before
    // the point, so the id is 3.
    return {{"id", name.section(QLatin1Char('-'), 1).section(QLatin1Char('.'), 0, 0).toLongLong()},
            {"file_name", name.toStdString()},
            {"file_type", "pdf"},
            {"report_title", name.toStdString()},
            {"file_base64", std::string(pdfBytes().toBase64().constData())}};
  }

  void run(const Step& step) {
    ProfileService& profiles = ProfileService::instance();
    switch (step.kind) {
      case Kind::signIn:
        // signedIn still describes the time before this step, because follow runs afterwards.
        if (signedIn) QCoro::waitFor(profiles.logout());
        QCoro::waitFor(profiles.login(QString::fromLatin1(kUsers[step.user]), QStringLiteral("clave")));
        break;
      case Kind::signOut:
        QCoro::waitFor(profiles.logout());
        break;
      case Kind::refusal:
        SessionRefusal::instance().report(SessionEpoch::current());
        break;
      case Kind::switchEstablishment:
        if (signedIn) {
          const UserProfile& profile = profiles.profile();
          const QString other = profile.currentEstablishment == QLatin1String("Centro") ? QStringLiteral("Norte")
                                                                                        : QStringLiteral("Centro");
          QCoro::waitFor(profiles.setCompany(profile.company, other));
        }
        break;
      case Kind::fileArrives:
        // The counter is shared by both users, so no number repeats: "ana-1.pdf" may be followed
        // by "beto-2.pdf". The file only waits on the server here; a later listing or poll can
        // bring it in.
        if (signedIn) serverFiles[*signedIn].append(QString::fromLatin1(kUsers[*signedIn]) + QStringLiteral("-") +
                                                    QString::number(++filesMade) + QStringLiteral(".pdf"));
        break;
      case Kind::listing:
        listFails = step.fails;
        QCoro::waitFor(drops().fetchCloudFilesHistory());
        break;
      case Kind::poll:
        pollFails = step.fails;
        QCoro::waitFor(drops()._pollPendingDesktopFiles({}));
        break;
      case Kind::settingsFail:
        // The setting stays until another settingsFail step changes it, through sign-ins and
        // restarts alike.
        store->failWrites = step.fails;
        break;
      case Kind::restart:
        drops().resetForTests();
        profiles.resetForTests();
        // Cleared before init, so notices given during the new start still count; follow sets
        // expectedTold back to 0 to match.
        told.clear();
        QCoro::waitFor(profiles.init());
        break;
    }
  }

  // The model's side of each step.
  void follow(const Step& step) {
    switch (step.kind) {
      case Kind::signIn:
        // Whoever was signed in signed out first.
        if (signedIn) stored.reset();
        signedIn = step.user;
        // At most one notice is expected per session: a sign-in that could not be stored already
        // uses it up, and later failing switches add none.
        toldThisSession = store->failWrites;
        if (toldThisSession) {
          ++expectedTold;
        } else {
          stored = step.user;
        }
        break;
      case Kind::signOut:
      case Kind::refusal:
        // Removed, or recorded as ended: either way the next start opens nobody.
        if (signedIn) stored.reset();
        signedIn.reset();
        break;
      case Kind::switchEstablishment:
        if (!signedIn) break;
        // A switch stores the session again. If ana signs in while writes fail, stored stays
        // empty; once writes work, a switch makes it ana, and a restart opens her session. A
        // failing switch leaves stored as it was.
        if (!store->failWrites) {
          stored = signedIn;
        } else if (!toldThisSession) {
          toldThisSession = true;
          ++expectedTold;
        }
        break;
      case Kind::restart:
        signedIn = stored;
        expectedTold = 0;
        toldThisSession = false;
        break;
      // The other kinds change no session. What they do change, serverFiles and failWrites, run
      // has already set, and the model reads it from there.
      default:
        break;
    }
  }

  void check() {
    ProfileService& profiles = ProfileService::instance();
    RC_ASSERT(profiles.isAuthenticated() == signedIn.has_value());
    if (signedIn) RC_ASSERT(profiles.profile().token == QStringLiteral("tok-") + kUsers[*signedIn]);
    // Only the signed-in user's files are listed or counted.
    const QString prefix = signedIn ? QString::fromLatin1(kUsers[*signedIn]) + QLatin1Char('-') : QString();
    for (const IxaCloudFileItem& item : drops().cloudFiles()) {
      // With nobody signed in the prefix is empty and would match any name, so a single listed
      // item must fail here first.
      RC_ASSERT(signedIn.has_value());
      RC_ASSERT(item.fileName.startsWith(prefix));
    }
    // An upper bound, since files that arrived after the last successful listing or poll are not
    // known to the client yet.
    RC_ASSERT(drops().unreadCount() <= (signedIn ? serverFiles[*signedIn].size() : 0));
    // Each session that could not be stored was told so.
    RC_ASSERT(told.count() >= expectedTold);
  }

  EndedSessionRecord record{keyDir.filePath(QStringLiteral("session/ended"))};
  std::array<QStringList, 2> serverFiles;
  int filesMade = 0;
  bool listFails = false;
  bool pollFails = false;
  std::optional<int> signedIn;
  // Whose session the store holds, not ended.
  std::optional<int> stored;
  int expectedTold = 0;
  bool toldThisSession = false;
  QSignalSpy told{&ProfileService::instance(), &ProfileService::sessionNotKept};
};

}  // namespace

namespace rc {
// Lets rc::gen::arbitrary build a whole std::vector<Step>; user must stay 0 or 1, as it indexes
// kUsers and serverFiles.
template <>
struct Arbitrary<Step> {
  static Gen<Step> arbitrary() {
    return gen::build<Step>(gen::set(&Step::kind, gen::element(Kind::signIn, Kind::signOut, Kind::refusal,
                                                               Kind::switchEstablishment, Kind::fileArrives, Kind::listing,
                                                               Kind::poll, Kind::settingsFail, Kind::restart)),
                            gen::set(&Step::user, wholeRange(0, 2)), gen::set(&Step::fails));
  }
};
}  // namespace rc

RC_GTEST_FIXTURE_PROP(SessionOwnerModel, NothingOfOneUserReachesTheOther, ()) {
  // The generation size is set to 40, which bounds the length of the sequence.
  const auto steps = *rc::gen::resize(40, rc::gen::arbitrary<std::vector<Step>>());
  for (const Step& step : steps) {
    // run comes first because it needs signedIn as it was before the step; check needs both sides
    // moved.
    run(step);
    follow(step);
    check();
  }
}
