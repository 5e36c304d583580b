// The update check against the fake back end: the check operation, the descriptor file after it,
// and a check that reaches nothing.
#include "update_fixture.h"

#include "core/running_system.h"
#include "services/session/backend_request.h"

namespace {

// The fake back end is keyed two ways here: `on` takes this action together with an operation
// name, while `onPath` takes a plain path such as the descriptor's. A test can therefore make the
// check fail and still let the file answer.
const QString kApi = QStringLiteral("mobileposapi");
const QString kCheck = QStringLiteral("check_update");
const QString kDescriptor = QStringLiteral("/storage/updates/version_ixa.json");

// Adds to the shared update fixture a blocking check and a count of how often the descriptor file
// was fetched, which tells the tests whether the fallback ran.
class UpdateCheckTest : public UpdateTest {
 protected:
  // Runs the event loop until the coroutine ends, so a test can read the result on the next line.
  IxaUpdateCheckResult check() { return QCoro::waitFor(updates().checkForUpdate()); }
  // Compares the path alone, so the changing `t` query value does not hide a request.
  int descriptorRequests() const {
    return int(std::count_if(backend.requests().begin(), backend.requests().end(),
                             [](const FakeRequest& request) { return request.path == kDescriptor.toUtf8(); }));
  }
};

// The reply has only a "windows" block although the request asks for "linux", and the offer is
// still read from it. The size arrives as the string "1048576" and must come out as a number, and
// the relative url must gain the server's base.
TEST_F(UpdateCheckTest, AcceptedCheckGivesTheOfferWithoutTheFile) {
  backend.on(kApi, kCheck,
             FakeReply::json({{"status", "ok"},
                              {"app", "IXA"},
                              {"latest_version", "0.9.5"},
                              {"windows", {{"url", "/storage/updates/x.exe"}, {"size_bytes", "1048576"}}}}));
  const IxaUpdateCheckResult result = check();
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.info.version, QStringLiteral("0.9.5"));
  EXPECT_TRUE(result.info.isNewer);
  EXPECT_EQ(result.info.sizeBytes, 1048576);
  EXPECT_EQ(result.info.downloadUrl, backend.baseUrl() + QStringLiteral("/storage/updates/x.exe"));
  EXPECT_EQ(descriptorRequests(), 0);

  // Exactly one request must exist before `sent[0]` is read, hence the ASSERT.
  const QList<FakeRequest> sent = backend.requestsFor(kCheck);
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].method, QByteArray("GET"));
  EXPECT_EQ(sent[0].action(), kApi);
  EXPECT_EQ(sent[0].query.queryItemValue(QStringLiteral("app")), QStringLiteral("ixa"));
  EXPECT_EQ(sent[0].query.queryItemValue(QStringLiteral("client_version")), QStringLiteral("0.9.4"));
  // The system whose installer the dialog offers, as the server names it.
  EXPECT_EQ(sent[0].query.queryItemValue(QStringLiteral("platform")), QStringLiteral("linux"));
  // Exact equality needs a clock that stands still between the request and this line.
  EXPECT_EQ(sent[0].query.queryItemValue(QStringLiteral("t")), QString::number(clock->nowMs()));
  EXPECT_FALSE(sent[0].hasHeader("Authorization"));
}

// `name` also becomes the test's suffix, so it must be unique and hold only letters, digits or
// underscores.
struct RefusedCheck {
  const char* name;
  FakeReply reply;
};
// GoogleTest finds this by argument lookup and prints the name instead of the object's raw bytes.
void PrintTo(const RefusedCheck& c, std::ostream* os) { *os << c.name; }

class RefusedCheckTest : public UpdateCheckTest, public ::testing::WithParamInterface<RefusedCheck> {};

// Each of these falls back to the descriptor file of the same server, which needs no "status".
TEST_P(RefusedCheckTest, FallsBackToTheDescriptorFile) {
  // Where a refused reply carries a version it is 9.9, while the file says 0.9.6, so the version
  // alone shows which source was used.
  backend.on(kApi, kCheck, GetParam().reply);
  backend.onPath(kDescriptor, FakeReply::json({{"latest_version", "0.9.6"}}));
  const IxaUpdateCheckResult result = check();
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.info.version, QStringLiteral("0.9.6"));
  ASSERT_EQ(descriptorRequests(), 1);
  // `last()` relies on the file being the final request; the ASSERT above also rules out an empty
  // list.
  const FakeRequest& file = backend.requests().last();
  EXPECT_EQ(file.query.queryItemValue(QStringLiteral("t")), QString::number(clock->nowMs()));
}

// Most cases spoil one thing in an otherwise usable offer: HttpError has a good body under a 500,
// and BlockNotAnObject has a string where the block belongs.
INSTANTIATE_TEST_SUITE_P(
    Checks, RefusedCheckTest,
    ::testing::Values(
        RefusedCheck{"AnotherApp", FakeReply::json({{"status", "ok"}, {"app", "pos"}, {"latest_version", "9.9"}})},
        RefusedCheck{"StatusNotOk", FakeReply::json({{"status", "error"}, {"latest_version", "9.9"}})},
        RefusedCheck{"HttpError", FakeReply::json({{"status", "ok"}, {"latest_version", "9.9"}}, 500)},
        RefusedCheck{"NotJson", FakeReply::raw("<html>mantenimiento</html>")},
        RefusedCheck{"BlockNotAnObject", FakeReply::json({{"status", "ok"}, {"latest_version", "9.9"}, {"windows", "x"}})},
        RefusedCheck{"PastItsDeadline", FakeReply::json({{"status", "ok"}, {"latest_version", "9.9"}}).stalled()}),
    [](const auto& info) { return std::string(info.param.name); });

// With both sources failing, the result still carries the installed version, 0.9.4, and offers
// nothing newer.
TEST_F(UpdateCheckTest, NothingReachedSaysTheCheckFailed) {
  backend.on(kApi, kCheck, FakeReply::json({}, 503));
  backend.onPath(kDescriptor, FakeReply::raw("no", 404));
  const IxaUpdateCheckResult result = check();
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.info.version, QStringLiteral("0.9.4"));
  EXPECT_FALSE(result.info.isNewer);

  AppSettings::instance().overrideBaseUrl(QStringLiteral("http://192.0.2.10"));  // not allowed: plain http
  const IxaUpdateCheckResult unset = check();
  EXPECT_FALSE(unset.ok);
  EXPECT_FALSE(unset.info.isNewer);
}

TEST_F(UpdateCheckTest, TheStandInOffersItsSignedVersion) {
  const IxaUpdateCheckResult result = check();
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.info.version, StandInUpdate::version());
  EXPECT_TRUE(result.info.isNewer);
  EXPECT_EQ(result.info.downloadUrl, backend.baseUrl() + StandInUpdate::installerPath());
  EXPECT_EQ(result.info.sizeBytes, StandInUpdate::installerScript().size());
}

// The stand-in publishes its script for the system it runs on, and says so to a check that asks
// about another one.
TEST_F(UpdateCheckTest, TheStandInAnswersForThePlatformAsked) {
  // Sends the request directly instead of through the update service, so that the test can choose
  // the platform.
  const auto ask = [](const QString& platform) {
    return QCoro::waitFor(BackendRequest::get(kApi, kCheck).query(QStringLiteral("platform"), platform).send());
  };
  const BackendReply own = ask(QStringLiteral("linux"));
  ASSERT_TRUE(own.statusOk());
  ASSERT_TRUE(own.data.contains("linux"));
  const QString url = JsonValues::text(own.data["linux"], {"url"});
  EXPECT_EQ(url, StandInUpdate::installerPath());
  // Its file is named for the installer it is: a Linux script, no Windows program.
  EXPECT_TRUE(url.endsWith(RunningSystem::installerFileEnding(RunningSystem::Kind::gnuLinux))) << url.toStdString();
  EXPECT_FALSE(own.data.contains("windows"));
  // A platform without an installer gets a 404 and neither block, so the Linux script is not
  // offered in its place.
  const BackendReply other = ask(QStringLiteral("windows"));
  EXPECT_EQ(other.httpStatus, 404);
  EXPECT_FALSE(other.data.contains("windows"));
  EXPECT_FALSE(other.data.contains("linux"));
}

// The counts are exact: a refresh that skipped either request or sent it twice fails.
TEST_F(UpdateCheckTest, BusinessDataRefreshRunsBothRequests) {
  signIn(shop());
  EXPECT_TRUE(QCoro::waitFor(updates().syncBusinessDataNow()));
  EXPECT_EQ(backend.requestsFor(QStringLiteral("me")).size(), 1);
  EXPECT_EQ(backend.requestsFor(QStringLiteral("get_mascot_config")).size(), 1);
}

}  // namespace
