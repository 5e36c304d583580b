/*
 * Drives BackendRequest against a FakeBackend that plays back scripted replies, and checks what
 * comes out as a BackendReply: how a reply is judged, what may be concluded about a request's
 * fate, and what is sent at all. Most tests script a reply with backend.on, send through the
 * fixture's probe, which blocks until the reply is in, and then compare flags, data, recorded
 * requests and logLines. Tests about threads call send themselves, hold the worker pool and watch
 * for arrival through WatchedDeadlines, because a blocking wait would leave nobody to release the
 * pool. State recorded by the backend and the log builds up within a test, so loops clear it or
 * count from a known size.
 */
#include "services/session/backend_request.h"
#include "core/worker_freed.h"
#include "session_fixture.h"
#include "support/compressed.h"
#include "support/held_pool.h"
#include "support/hang_bound.h"
#include "support/hostile_json.h"
#include "support/virtual_deadlines.h"

#include <QCryptographicHash>
#include <QTest>
#include <QThreadPool>

namespace {

// One row of the reply table. The two flags are independent: an array is sound JSON the operation
// can't use, so it neither counts nor fails, while broken or missing JSON does not count and is
// logged.
struct ReplyCase {
  const char* name;
  FakeReply reply;
  bool counts;  // the operation may use the reply (a JSON object)
  bool failed;  // logged as a failure
};

// Virtual deadlines that also tell when the last exchange has fully arrived.
class WatchedDeadlines : public VirtualDeadlines {
 public:
  using VirtualDeadlines::VirtualDeadlines;
  // Hooks in where every exchange gets its deadline, so a test can see the exchange without the
  // request exposing it. The flag is cleared first, since an earlier exchange may have set it. The
  // exchange has to be a QNetworkReply, as the cast's result goes straight into connect.
  std::function<void()> start(QObject* exchange, const QUrl& target, int ms, std::function<void()> passed) override {
    _arrived = false;
    QObject::connect(qobject_cast<QNetworkReply*>(exchange), &QNetworkReply::finished, &_context, [this] { _arrived = true; });
    return VirtualDeadlines::start(exchange, target, ms, std::move(passed));
  }
  // True from the network reply's finished signal on, whether or not its body has been read yet.
  // That gap between arriving and being handed over is what the held-pool tests look into.
  bool arrived() const { return _arrived; }

 private:
  // Receiver of the finished connections. It dies with this object and takes them along, so a late
  // signal can't reach the lambda with a dangling this.
  QObject _context;
  bool _arrived = false;
};

class BackendRequestTest : public SessionTest {
 protected:
  // Takes the request by value, gives it a deadline and the names that make up the "[Tester]
  // probe: " prefix in the log, then turns the event loop until the reply is in. Don't call it
  // while the pool is held: the body could not be read and the wait would not end with it.
  BackendReply probe(BackendRequest request) {
    return QCoro::waitFor(request.deadline(8000).logAs(QStringLiteral("Tester"), QStringLiteral("probe")).send());
  }
};

TEST_F(BackendRequestTest, OnlyAJsonObjectCountsAndFailuresAreLoggedOnce) {
  // Pairs of rows mark the borders. Nesting to kMaxNesting - 1 through the helper still counts,
  // its default depth fails. Warnings and notices are skipped to reach the object, but a page or a
  // fatal error is not, even with a complete object behind it. Skipping a warning doesn't excuse
  // what follows: the cut object lacks its closing brace and fails.
  const ReplyCase cases[] = {
      {"object", FakeReply::json({{"status", "ok"}}), true, false},
      {"array", FakeReply::json(Json::array({1, 2})), false, false},
      {"bare value", FakeReply::raw("42", 200, "application/json"), false, false},
      {"not JSON", FakeReply::raw("<html>Bad gateway</html>", 502), false, true},
      {"silent midway", FakeReply::json({{"status", "ok"}, {"padding", "0123456789"}}).stalledAfter(12), false, true},
      {"stalled", FakeReply::json({{"status", "ok"}}).stalled(), false, true},
      {"truncated", FakeReply::json({{"status", "ok"}, {"padding", "0123456789"}}).truncatedAt(12), false, true},
      {"nested too deep", FakeReply::raw(nestedTooDeep("\"status\":\"ok\",", "data"), 200, "application/json"), false, true},
      {"nested to the limit", FakeReply::raw(nestedTooDeep("\"status\":\"ok\",", "data", JsonValues::kMaxNesting - 1), 200,
                                             "application/json"), true, false},
      // A server's warnings printed before its own JSON are not its answer; what follows them is.
      {"warning before the object",
       FakeReply::raw("<br />\n<b>Warning</b>:  Undefined array key \"id\" in <b>/var/www/agent.php</b> on line <b>12</b><br />\n"
                      "{\"status\":\"ok\"}"),
       true, false},
      {"plain notices before the object",
       FakeReply::raw("PHP Notice:  Undefined index: id in /srv/api.php on line 9\nDeprecated: strftime() is deprecated in "
                      "/srv/api.php on line 40\n\n{\"status\":\"ok\"}",
                      200, "application/json"),
       true, false},
      {"warning before a cut object",
       FakeReply::raw("<br />\n<b>Warning</b>:  Undefined index: id on line 9<br />\n{\"status\":\"ok\"", 200,
                      "application/json"),
       false, true},
      {"page before an object", FakeReply::raw("<html>ok</html>\n{\"status\":\"ok\"}"), false, true},
      {"fatal error before an object",
       FakeReply::raw("<br />\n<b>Fatal error</b>:  Uncaught Error in /srv/api.php on line 3<br />\n{\"status\":\"ok\"}"), false,
       true},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The size check below is per case, so lines from the case before must go.
    logLines.clear();
    backend.on(QStringLiteral("businessapi"), QStringLiteral("me"), c.reply);
    const BackendReply reply =
        probe(BackendRequest::post(QStringLiteral("businessapi"), QStringLiteral("me"), BackendRequest::NameIn::Body));
    EXPECT_EQ(reply.isObject(), c.counts);
    EXPECT_EQ(reply.failed(), c.failed);
    // An array or a bare value logs nothing, although isObject is false for both: the log follows
    // failed, not counts.
    EXPECT_EQ(logLines.size(), c.failed ? 1 : 0);
    if (c.failed) {
      // value(0) gives an empty string when nothing was logged, so a missing line shows up as a
      // failed expectation and not as an access out of range.
      EXPECT_TRUE(logLines.value(0).startsWith(QStringLiteral("[Tester] probe: ")));
    }
  }
}

// Whether the server may have taken a request, for every way its exchange can end: any answer of
// any status may come after the server acted, and so may a cut or a passed deadline; only a server's
// "not now" (429, 503), a connection never made or a request never sent prove nothing was taken.
// Without an answer of the server's own (a cut, a deadline, a gateway's page) it may still be taken
// later. Each goes out once, whatever became of it.
TEST_F(BackendRequestTest, AnythingButANotNowOrNoConnectionMayHaveBeenTaken) {
  const QByteArray warnedJson = "<br />\n<b>Warning</b>: Undefined index: id in /srv/api.php on line 9<br />\n{\"status\":\"ok\"}";
  // The three flags vary separately. A 422 with a status is taken and says so; a 500 with only a
  // message is taken without word, yet is over, since the server itself answered. A 502 page
  // leaves open that the server is still at work. A cut before the reply leaves that open too,
  // while a cut midway does not, because the reply had already begun.
  const struct {
    const char* name;
    FakeReply reply;
    bool taken;
    bool withWord;  // the answer says what the server did
    bool mayStillRun;
  } cases[] = {
      {"200 object", FakeReply::json({{"status", "ok"}}), true, true, false},
      {"200 not JSON", FakeReply::raw("<html>ok</html>"), true, false, false},
      {"200 warning before its JSON", FakeReply::raw(warnedJson, 200, "application/json"), true, true, false},
      {"200 empty", FakeReply::raw("", 200, "application/json"), true, false, false},
      {"200 array", FakeReply::json(Json::array({1})), true, false, false},
      {"422 refusal", FakeReply::json({{"status", "error"}, {"message", "Monto inválido"}}, 422), true, true, false},
      {"500 after acting", FakeReply::json({{"message", "Error interno al formatear la respuesta"}}, 500), true, false, false},
      {"502 gateway page", FakeReply::raw("<html>Bad gateway</html>", 502), true, false, true},
      {"504 gateway deadline", FakeReply::raw("<html>Gateway Timeout</html>", 504), true, false, true},
      {"cut before the reply", FakeReply::json({{"status", "ok"}}).cutOff(), true, false, true},
      {"cut midway", FakeReply::json({{"status", "ok"}, {"padding", "0123456789"}}).truncatedAt(12), true, false, false},
      {"deadline passed", FakeReply::json({{"status", "ok"}}).stalled(), true, false, true},
      {"429 not now", FakeReply::json({{"message", "Demasiadas solicitudes"}}, 429), false, false, false},
      {"503 not now", FakeReply::raw("<html>Service Unavailable</html>", 503), false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the count of requests at the end of the loop would include those of earlier
    // cases.
    backend.clearRequests();
    backend.on(QStringLiteral("businessapi"), QStringLiteral("team_send_message"), c.reply);
    const BackendReply reply =
        probe(BackendRequest::post("businessapi", "team_send_message", BackendRequest::NameIn::UrlAndBody).once());
    EXPECT_EQ(reply.mayHaveBeenTaken, c.taken);
    // Without word means taken and unexplained: true for the 500, false for the 422, which
    // explains itself, and false for the 429, which was not taken at all.
    EXPECT_EQ(reply.takenWithoutWord(), c.taken && !c.withWord);
    EXPECT_EQ(reply.mayStillRun, c.mayStillRun);
    // Holds for the cut, stalled and 503 cases as well: a request marked once is not repeated, as
    // a second copy could make the server act twice.
    EXPECT_EQ(backend.requestsFor(QStringLiteral("team_send_message")).size(), 1);
  }

  // An answer from elsewhere came from someone who had the request.
  FakeBackend elsewhere;
  // An assertion that ends the test, because the redirect's target is built from this server's
  // base URL.
  ASSERT_TRUE(elsewhere.start());
  backend.on(QStringLiteral("businessapi"), QStringLiteral("team_send_message"),
             FakeReply::redirect(elsewhere.baseUrl() + QStringLiteral("/?action=businessapi&action_type=away")));
  BackendRequest redirected = BackendRequest::post("businessapi", "team_send_message", BackendRequest::NameIn::UrlAndBody);
  // The token keeps the redirect to another origin from being followed, so the exchange ends
  // without an answer to the operation although the first server had the request in hand.
  const BackendReply away = probe(redirected.bearer(QStringLiteral("secret-token")).once());
  EXPECT_TRUE(away.takenWithoutWord());

  // Nothing is expected to listen on port 1 of the loopback, so the connection is refused and no
  // byte of the request reaches a server.
  AppSettings::instance().overrideBaseUrl(QStringLiteral("http://127.0.0.1:1"));
  const BackendReply refused =
      probe(BackendRequest::post("businessapi", "team_send_message", BackendRequest::NameIn::UrlAndBody).once());
  EXPECT_FALSE(refused.mayHaveBeenTaken);
  // Here it is the request itself that declines: plain HTTP to this host is refused before
  // sending, so it can't have been taken either.
  AppSettings::instance().overrideBaseUrl(QStringLiteral("http://example.com"));
  const BackendReply unsent =
      probe(BackendRequest::post("businessapi", "team_send_message", BackendRequest::NameIn::UrlAndBody).once());
  EXPECT_FALSE(unsent.mayHaveBeenTaken);
}

// The byte 0xFF occurs nowhere in valid UTF-8. It becomes one U+FFFD and the rest of the object
// stays usable. In the literal, the escaped quote right after \xff also ends the hex escape; a
// letter from a to f there would be swallowed by it.
TEST_F(BackendRequestTest, InvalidUtf8IsReplacedNotRefused) {
  backend.on(QStringLiteral("businessapi"), QStringLiteral("me"),
             FakeReply::raw("{\"status\":\"ok\",\"name\":\"Caf\xff\"}", 200, "application/json"));
  const BackendReply reply =
      probe(BackendRequest::post(QStringLiteral("businessapi"), QStringLiteral("me"), BackendRequest::NameIn::Body));
  EXPECT_TRUE(reply.statusOk());
  EXPECT_EQ(JsonValues::text(reply.data, {"name"}), QStringLiteral("Caf\uFFFD"));
}

// In ISO-8859-1 the single byte 0xE9 is é, but in UTF-8 it is an incomplete sequence and would
// come out as U+FFFD. Getting é back therefore shows that the charset of the Content-Type header
// was used.
TEST_F(BackendRequestTest, DeclaredCharsetIsHonouredWhenAsked) {
  backend.on(QStringLiteral("businessagent"), QStringLiteral("ping"),
             FakeReply::raw("{\"reply\":\"Caf\xe9\"}", 200, "application/json; charset=ISO-8859-1"));
  const BackendReply reply = probe(BackendRequest::get(QStringLiteral("businessagent"), QStringLiteral("ping")).decodeByDeclaredCharset());
  EXPECT_EQ(JsonValues::text(reply.data, {"reply"}), QStringLiteral("Caf\u00e9"));
}

TEST_F(BackendRequestTest, TokenFollowsRedirectsOnlyToTheSameOrigin) {
  FakeBackend elsewhere;
  ASSERT_TRUE(elsewhere.start());
  elsewhere.on(QStringLiteral("businessapi"), QString(), FakeReply::json({{"status", "ok"}}));
  backend.on(QStringLiteral("businessapi"), QStringLiteral("here"), FakeReply::json({{"status", "ok"}}));
  const QString away = elsewhere.baseUrl() + QStringLiteral("/?action=businessapi&action_type=away");
  const QString here = backend.baseUrl() + QStringLiteral("/?action=businessapi&action_type=here");

  // Both targets answer with status ok, so statusOk on the final reply tells whether the redirect
  // was followed. The last row shows that the other origin is no obstacle by itself; only together
  // with a token is it refused.
  struct Case {
    const char* name;
    QString target;
    bool withToken;
    bool followed;
  } cases[] = {
      {"token, other origin", away, true, false},
      {"token, same origin", here, true, true},
      {"no token, other origin", away, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The other server's list has to start empty for each case, or a request from an earlier row
    // could fail the check for a later one.
    elsewhere.clearRequests();
    backend.on(QStringLiteral("businessapi"), QStringLiteral("credits_overview"), FakeReply::redirect(c.target));
    BackendRequest request = BackendRequest::get(QStringLiteral("businessapi"), QStringLiteral("credits_overview"));
    if (c.withToken) request.bearer(QStringLiteral("secret-token"));
    const BackendReply reply = probe(request);
    EXPECT_EQ(reply.statusOk(), c.followed);
    if (c.withToken) {
      // Stricter than a missing Authorization header: with a token, the other origin must not be
      // contacted at all. This holds for the same-origin row too, where the redirect leads back to
      // the first server.
      EXPECT_TRUE(elsewhere.requests().isEmpty());
      // logLines isn't cleared in this test, so each pass looks through everything logged so far.
      for (const QString& line : logLines) EXPECT_FALSE(line.contains(QStringLiteral("secret-token")));
    }
  }
}

TEST_F(BackendRequestTest, ABodyPastTheCapFailsAsNotJsonInsideTheDeadline) {
  // 20 MiB is 20971520 bytes, past the default cap of 16777216. The text is well-formed JSON, so
  // nothing but its size can make it fail.
  const QByteArray huge = "{\"status\":\"ok\",\"pad\":\"" + QByteArray(20 * 1024 * 1024, 'x') + "\"}";
  backend.on(QStringLiteral("businessapi"), QStringLiteral("me"), FakeReply::raw(huge, 200, "application/json"));
  const BackendReply reply =
      probe(BackendRequest::post(QStringLiteral("businessapi"), QStringLiteral("me"), BackendRequest::NameIn::Body));
  EXPECT_FALSE(reply.isObject());
  // Being too large is a fault of the body, not of the exchange: the server counts as having
  // answered and its status is kept, and the failure text speaks of the reply, not of a passed
  // deadline.
  EXPECT_TRUE(reply.answered);
  EXPECT_EQ(reply.httpStatus, 200);
  EXPECT_TRUE(reply.failure.startsWith(QStringLiteral("the reply is not JSON (HTTP 200)"))) << reply.failure.toStdString();

  // A cap of the request's own: a body of exactly the cap is read, one byte more is not.
  const QByteArray small = "{\"status\":\"ok\",\"pad\":\"" + QByteArray(2000, 'x') + "\"}";
  backend.on(QStringLiteral("businessapi"), QStringLiteral("me"), FakeReply::raw(small, 200, "application/json"));
  // The body is 22 bytes of opening, 2000 of padding and 2 of closing, 2024 in all. A cap of 2024
  // lets it through, a cap of 2023 does not.
  for (const qint64 cap : {small.size(), small.size() - 1}) {
    const BackendReply capped = probe(
        BackendRequest::post(QStringLiteral("businessapi"), QStringLiteral("me"), BackendRequest::NameIn::Body).maxReplyBytes(cap));
    EXPECT_EQ(capped.statusOk(), cap == small.size());
  }
}

TEST_F(BackendRequestTest, ATokenThatCouldBreakAHeaderIsNeverSent) {
  // A line break would end the header and start another, and the NUL, space and non-ASCII rows
  // cover other characters a token can't carry there. The length 5 given to fromUtf16 is needed
  // because the string would otherwise end at its NUL.
  for (const QString& token : {QStringLiteral("tok\r\nX-Injected: yes"), QStringLiteral("tok\nx"),
                               QString::fromUtf16(u"tok\u0000x", 5), QStringLiteral("tok x"), QStringLiteral("tok\u00e9")}) {
    SCOPED_TRACE(token.toStdString());
    logLines.clear();
    const BackendReply reply = probe(
        BackendRequest::get(QStringLiteral("businessapi"), QStringLiteral("credits_overview")).bearer(token));
    EXPECT_TRUE(reply.failed());
    EXPECT_EQ(logLines.size(), 1);
  }
  // Checked once after the loop and covers all the tokens, since nothing clears the requests in
  // between.
  EXPECT_TRUE(backend.requests().isEmpty());
  // The counterpart: letters, digits and the punctuation . - _ ~ + / = must stay allowed, or
  // ordinary tokens would be refused.
  EXPECT_TRUE(BackendRequest::isHeaderSafeToken(QStringLiteral("eyJ1aWQiOjd9.0123abcd-_~+/=")));
}

TEST_F(BackendRequestTest, PlainHttpServerIsRefusedBeforeAnythingIsSent) {
  AppSettings::instance().overrideBaseUrl(QStringLiteral("http://example.com"));
  const BackendReply reply =
      probe(BackendRequest::post(QStringLiteral("businessapi"), QStringLiteral("me"), BackendRequest::NameIn::Body));
  EXPECT_TRUE(reply.failed());
  // A status of 0 means no HTTP answer was received, in contrast to a failure the server reported.
  EXPECT_EQ(reply.httpStatus, 0);
}

TEST_F(BackendRequestTest, GetCarriesTheNameAndQueryInTheUrlAndNoBody) {
  backend.on(QStringLiteral("businessapi"), QStringLiteral("credits_overview"), FakeReply::json({{"credits", Json::object()}}));
  probe(BackendRequest::get(QStringLiteral("businessapi"), QStringLiteral("credits_overview"))
            .acceptJson()
            .bearer(QStringLiteral("t"))
            .query(QStringLiteral("establishment_id"), QStringLiteral("7")));
  // Has to stop the test on failure, as first() on an empty list is undefined.
  ASSERT_EQ(backend.requests().size(), 1);
  const FakeRequest& sent = backend.requests().first();
  EXPECT_EQ(sent.method, "GET");
  // Compared as one string, so order matters too: the action and its type come first, the caller's
  // own query after them.
  EXPECT_EQ(sent.query.toString(), QStringLiteral("action=businessapi&action_type=credits_overview&establishment_id=7"));
  EXPECT_EQ(sent.header("Accept"), "application/json");
  EXPECT_EQ(sent.header("Authorization"), "Bearer t");
  EXPECT_FALSE(sent.hasHeader("Content-Type"));
  EXPECT_TRUE(sent.body.isEmpty());
}

// A body byte for byte the one named as known is not read again; any other body is.
TEST_F(BackendRequestTest, AKnownBodyIsNotReadAgain) {
  // Builds the same request afresh for each of the three sends, so the only differences are the
  // known hash and the scripted reply.
  const auto request = [] {
    return BackendRequest::post(QStringLiteral("businessapi"), QStringLiteral("team_overview"), BackendRequest::NameIn::Body);
  };
  backend.on(QStringLiteral("businessapi"), QStringLiteral("team_overview"), FakeReply::json({{"status", "ok"}, {"n", 1}}));
  const BackendReply first = probe(request());
  ASSERT_TRUE(first.statusOk());
  EXPECT_FALSE(first.unchanged);
  // The later requests are built on this hash; an empty one would make them prove nothing.
  ASSERT_FALSE(first.bodyHash.isEmpty());

  // An unchanged reply is a success without data. A caller has to look at unchanged before reading
  // data, which is null here, and can keep using the hash since it is still filled in.
  const BackendReply same = probe(request().skipIfBodyHash(first.bodyHash));
  EXPECT_TRUE(same.unchanged);
  EXPECT_TRUE(same.data.is_null());
  EXPECT_FALSE(same.failed());
  EXPECT_EQ(same.bodyHash, first.bodyHash);

  // Only one digit differs, from 1 to 2, and the body has the same length, so the decision can't
  // rest on size.
  backend.on(QStringLiteral("businessapi"), QStringLiteral("team_overview"), FakeReply::json({{"status", "ok"}, {"n", 2}}));
  const BackendReply changed = probe(request().skipIfBodyHash(first.bodyHash));
  EXPECT_FALSE(changed.unchanged);
  EXPECT_EQ(changed.data["n"], 2);
}

// A body of megabytes is taken off the connection in slices: what is read and hashed is the body
// as sent, every byte in its place.
TEST_F(BackendRequestTest, ALargeBodyIsReadWholeAndInOrder) {
  Json rows = Json::array();
  // Every row differs, so a lost, doubled or swapped slice shows up. Row 40, for example, holds n
  // 40 and the text "ooo": 40 % 37 is 3 letters, 40 % 26 is 14 steps after a.
  for (int row = 0; row < 60000; ++row) rows.push_back({{"n", row}, {"text", std::string(size_t(row % 37), char('a' + row % 26))}});
  const QByteArray body = JsonValues::dumpUtf8(Json{{"status", "ok"}, {"rows", rows}});
  // Guards the test's premise: should the rows be made smaller, the body might no longer need
  // several slices.
  ASSERT_GT(body.size(), 2 * 1024 * 1024);
  const FakeReply whole = FakeReply::raw(body, 200, "application/json");
  // Arriving at once or a little at a time.
  for (const FakeReply& served : {whole, whole.paced(256 * 1024, 1)}) {
    backend.on(QStringLiteral("businessapi"), QStringLiteral("me"), served);
    const BackendReply reply =
        probe(BackendRequest::post(QStringLiteral("businessapi"), QStringLiteral("me"), BackendRequest::NameIn::Body));
    ASSERT_TRUE(reply.statusOk()) << reply.failure.toStdString();
    EXPECT_EQ(reply.data["rows"], rows);
    // Computed over the bytes the backend was given, so it checks the raw body apart from the
    // parsed rows.
    EXPECT_EQ(reply.bodyHash, QCryptographicHash::hash(body, QCryptographicHash::Sha256));
  }
}

// A report pushed to the cloud is a body of a hundred megabytes, sent once: after its reply, whoever
// lets go of it last, the request or the network layer, frees it on a worker, never on the window's thread.
TEST_F(BackendRequestTest, AWrittenBodyIsFreedOnAWorkerOnceItsReplyIsIn) {
  backend.on(QStringLiteral("businessapi"), QStringLiteral("desktop_drop_push"), FakeReply::json({{"status", "ok"}}));
  BackendRequest request =
      BackendRequest::post(QStringLiteral("businessapi"), QStringLiteral("desktop_drop_push"), BackendRequest::NameIn::Body).once();
  const std::string file(size_t(1) << 20, 'A');
  // The body is written out before sending, which makes it available to observe while the request
  // is still in the test's hands.
  request.field("file_base64", file).writeBody();
  // A weak pointer, as a shared one held here would itself keep the body alive and the wait below
  // would never succeed.
  const std::weak_ptr<const QByteArray> body = request.writtenBody();
  // get_deleter returns null unless the pointer was created with exactly this deleter type. This
  // proves who frees the body, whichever owner lets go last.
  EXPECT_NE(std::get_deleter<WorkerFreed::Deleter<QByteArray>>(request.writtenBody()), nullptr);
  // Moved, not copied, so that no request left in this scope goes on holding the body.
  EXPECT_TRUE(probe(std::move(request)).statusOk());
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        // The order matters. Objects waiting for deferred deletion may still hold the body; once
        // they are gone its release may be queued on the pool, which is then drained before
        // expired is asked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThreadPool::globalInstance()->waitForDone();
        return body.expired();
      },
      kHangBoundMs))
      << "the body is still held after its reply";
  const QList<FakeRequest> sent = backend.requestsFor(QStringLiteral("desktop_drop_push"));
  ASSERT_EQ(sent.size(), 1);
  // Freeing the body must not come at the cost of its content: the backend received the whole
  // file.
  EXPECT_EQ(JsonValues::parseObject(sent[0].body).value_or(Json())["file_base64"], file);
}

// A body is read on a worker: while no worker is free, a reply that has fully arrived is not yet
// handed over, and the UI thread goes on turning meanwhile.
TEST_F(BackendRequestTest, TheBodyIsReadOffTheUiThread) {
  // Installed before sending, because arrival is noticed only for exchanges whose deadline starts
  // through this instance.
  auto deadlines = std::make_shared<WatchedDeadlines>(backend);
  Deadlines::setInstance(deadlines);
  backend.on(QStringLiteral("businessapi"), QStringLiteral("me"), FakeReply::json({{"status", "ok"}, {"n", 1}}));
  HeldPool held;
  // Sent without probe, which would wait for a reply that can't be read until the pool is released
  // further down.
  QCoro::Task<BackendReply> sending =
      BackendRequest::post(QStringLiteral("businessapi"), QStringLiteral("me"), BackendRequest::NameIn::Body).send();
  ASSERT_TRUE(QTest::qWaitFor([&] { return deadlines->arrived(); }, kHangBoundMs));
  // Gives the UI thread the chance to hand the reply over if it were going to. Without this, the
  // task might be unready merely because no event had been handled.
  QCoreApplication::processEvents();
  EXPECT_FALSE(sending.isReady());

  // Must come before the wait: the body needs a worker before the task can complete.
  held.release();
  const BackendReply reply = QCoro::waitFor(std::move(sending));
  EXPECT_TRUE(reply.statusOk());
  EXPECT_EQ(reply.data["n"], 1);
}

// A compressed body is read like any other, and a bomb is inflated on a worker, never past the cap:
// while no worker is free, a reply that has fully arrived is not yet judged, whatever it inflates to.
TEST_F(BackendRequestTest, ACompressedBodyIsInflatedOnAWorkerUpToTheCap) {
  // The same object in both encodings, gzip and then deflate, has to give the same data as an
  // uncompressed reply.
  for (const bool gzip : {true, false}) {
    FakeReply reply = FakeReply::raw(compressed("{\"status\":\"ok\",\"n\":7}", gzip), 200, "application/json");
    reply.headers.append({QByteArray("Content-Encoding"), QByteArray(gzip ? "gzip" : "deflate")});
    backend.on(QStringLiteral("businessapi"), QStringLiteral("me"), reply);
    const BackendReply read = probe(BackendRequest::post(QStringLiteral("businessapi"), QStringLiteral("me"), BackendRequest::NameIn::Body));
    EXPECT_TRUE(read.statusOk()) << read.failure.toStdString();
    EXPECT_EQ(read.data["n"], 7);
  }

  auto deadlines = std::make_shared<WatchedDeadlines>(backend);
  Deadlines::setInstance(deadlines);
  // Inflates to a little over 64 MiB, four times the cap of 16777216 bytes, though the spaces
  // compress to very little on the wire. The inflated text would be valid JSON, so the refusal can
  // come only from the cap.
  FakeReply bomb = FakeReply::raw(compressed("{\"status\":\"ok\",\"pad\":\"" + QByteArray(64 * 1024 * 1024, ' ') + "\"}"), 200,
                                  "application/json");
  bomb.headers.append({QByteArray("Content-Encoding"), QByteArray("gzip")});
  backend.on(QStringLiteral("businessapi"), QStringLiteral("team_overview"), bomb);
  HeldPool held;
  QCoro::Task<BackendReply> polling =
      BackendRequest::post(QStringLiteral("businessapi"), QStringLiteral("team_overview"), BackendRequest::NameIn::Body).send();
  ASSERT_TRUE(QTest::qWaitFor([&] { return deadlines->arrived(); }, kHangBoundMs));
  QCoreApplication::processEvents();
  // Still pending although everything has arrived: had the body been inflated on the UI thread, a
  // verdict could be in by now.
  EXPECT_FALSE(polling.isReady());
  held.release();
  const BackendReply polled = QCoro::waitFor(std::move(polling));
  EXPECT_TRUE(polled.answered);
  EXPECT_FALSE(polled.isObject());
  EXPECT_TRUE(polled.failure.endsWith(QStringLiteral("larger than 16777216 bytes"))) << polled.failure.toStdString();
}

// A reply carrying megabytes of headers, slow to parse, to a poll, an order or a question, while the
// user's next order or question goes out: the user's reply arrives while the slow one is still read.
TEST_F(BackendRequestTest, WhatTheUserAsksGoesThroughWhileAnotherReplyIsSlowToRead) {
  // The weight is in the headers, not the body, so it is the parsing of the reply's head that
  // takes long.
  FakeReply headers = FakeReply::json({{"status", "ok"}});
  headers.headers.append({QByteArray("X-Padding"), QByteArray(8 * 1024 * 1024, 'a')});
  backend.on(QStringLiteral("businessapi"), QStringLiteral("slow"), headers);
  backend.on(QStringLiteral("businessapi"), QStringLiteral("order"), FakeReply::json({{"status", "ok"}, {"done", true}}));
  backend.on(QStringLiteral("businessapi"), QStringLiteral("send_message"), FakeReply::json({{"status", "ok"}, {"answer", "Ventas de ayer"}}));
  enum class Kind { poll, order, question };
  // The kinds differ only in how the request is marked: a poll is background, an order is once, a
  // question is neither.
  const auto sending = [](const QString& name, Kind kind) {
    BackendRequest request = BackendRequest::post(QStringLiteral("businessapi"), name, BackendRequest::NameIn::Body);
    if (kind == Kind::poll) request.background();
    if (kind == Kind::order) request.once();
    return request.send();
  };
  const struct {
    const char* name;
    Kind slow;
    Kind ask;
  } cases[] = {{"order after a poll", Kind::poll, Kind::order},
               {"question after a poll", Kind::poll, Kind::question},
               {"order after an order", Kind::order, Kind::order},
               {"question after a question", Kind::question, Kind::question}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    // Requests pile up over the cases, so the wait below looks for growth past this count, not for
    // a first request.
    const qsizetype slowSeen = backend.requestsFor(QStringLiteral("slow")).size();
    QCoro::Task<BackendReply> slow = sending(QStringLiteral("slow"), each.slow);
    // The slow request must have reached the server before the user's one goes out, otherwise the
    // two might not overlap in the intended order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.requestsFor(QStringLiteral("slow")).size() > slowSeen; }, kHangBoundMs));
    QCoro::Task<BackendReply> asking =
        sending(QString::fromLatin1(each.ask == Kind::order ? "order" : "send_message"), each.ask);
    // Waits for whichever finishes first and only then checks which it was. Waiting for the user's
    // reply alone would also pass if it had been stuck behind the slow one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return asking.isReady() || slow.isReady(); }, kHangBoundMs));
    EXPECT_TRUE(asking.isReady());
    EXPECT_FALSE(slow.isReady());
    EXPECT_TRUE(QCoro::waitFor(std::move(asking)).statusOk());
    // Lets the slow exchange finish here, so it doesn't run on into the next case.
    QCoro::waitFor(std::move(slow));
  }
}

// Nobody waits for the reply any more when its body has been read: it is dropped quietly.
TEST_F(BackendRequestTest, ARequestDroppedWhileItsBodyIsReadEndsQuietly) {
  auto deadlines = std::make_shared<WatchedDeadlines>(backend);
  Deadlines::setInstance(deadlines);
  backend.on(QStringLiteral("businessapi"), QStringLiteral("me"), FakeReply::json({{"status", "ok"}, {"padding", std::string(4096, 'x')}}));
  {
    // The scopes set the order: the task is destroyed at the end of the inner block while the pool
    // is still held, so reading the body can begin only when nobody is waiting for the result.
    HeldPool held;
    {
      QCoro::Task<BackendReply> dropped =
          BackendRequest::post(QStringLiteral("businessapi"), QStringLiteral("me"), BackendRequest::NameIn::Body).send();
      ASSERT_TRUE(QTest::qWaitFor([&] { return deadlines->arrived(); }, kHangBoundMs));
    }
    held.release();
  }
  // Runs whatever the dropped exchange still has queued, including deferred deletions, so that any
  // trouble shows before the next request is sent.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The next request is served as usual.
  EXPECT_TRUE(probe(BackendRequest::post(QStringLiteral("businessapi"), QStringLiteral("me"), BackendRequest::NameIn::Body)).statusOk());
}

}  // namespace
