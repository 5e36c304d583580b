#pragma once
// Presses that act, each carrying its own token ("k" and a number) in its words, against the
// stand-in: deadlines pass only when the server leaves an exchange silent, and every reply goes
// through `passThrough`, where a test counts the press's effects and spoils its answer.
#include <QRegularExpression>

#include <initializer_list>
#include <utility>

#include "stand_in_team_fixture.h"
#include "support/virtual_deadlines.h"

class ActingPressTest : public OfflineWorkTest {
 protected:
  void SetUp() override {
    OfflineWorkTest::SetUp();
    Deadlines::setInstance(std::make_shared<VirtualDeadlines>(server));
    server.alterReplies([this](const FakeRequest& request, FakeReply reply) { return passThrough(request, std::move(reply)); });
  }

  virtual FakeReply passThrough(const FakeRequest& request, FakeReply reply) = 0;

  static QString tokenOf(const QString& text) {
    static const QRegularExpression token(QStringLiteral("\\bk\\d+\\b"));
    return token.match(text).captured(0);
  }

  // The words a request carries under the body key `keys` names for its action type; empty for
  // any other request (a read).
  static QString carried(const FakeRequest& request, std::initializer_list<std::pair<const char*, const char*>> keys) {
    const QString type = request.actionType();
    for (const auto& [action, key] : keys)
      if (type == QLatin1String(action)) return JsonValues::text(request.json(), {key});
    return {};
  }
};
