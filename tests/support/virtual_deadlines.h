#pragma once
// Deadlines that pass only when the fake back end leaves an exchange silent (a stalled reply, or
// one that stops midway), never because the machine was slow to answer: a reply that comes, comes
// in time. The deadline passes on a later turn of the event loop, after the server's handler; a
// sign of life changes nothing, as virtual time does not pass.
#include "core/deadlines.h"
#include "support/fake_backend.h"

#include <QList>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>

class VirtualDeadlines : public Deadlines {
 public:
  explicit VirtualDeadlines(FakeBackend& backend) : _port(backend.port()) {
    QObject::connect(&backend, &FakeBackend::wentSilent, &_context, [this](const FakeRequest& request) { pass(request); });
  }

  std::function<void()> start(QObject* exchange, const QUrl& target, int, std::function<void()> passed) override {
    _pending.removeIf([](const Pending& pending) { return !pending.exchange; });
    _pending.append({exchange, target, std::move(passed)});
    return [] {};
  }

 private:
  struct Pending {
    QPointer<QObject> exchange;
    QUrl target;
    std::function<void()> passed;
  };

  bool matches(const Pending& pending, const FakeRequest& request) const {
    const auto* reply = qobject_cast<const QNetworkReply*>(pending.exchange.data());
    return reply && !reply->isFinished() && pending.target.port() == _port && pending.target.path().toUtf8() == request.path &&
           QUrlQuery(pending.target).queryItems(QUrl::FullyDecoded) == request.query.queryItems(QUrl::FullyDecoded);
  }

  // The oldest exchange still waiting on that request passes its deadline.
  void pass(const FakeRequest& request) {
    const auto oldest = std::find_if(_pending.begin(), _pending.end(), [&](const Pending& p) { return matches(p, request); });
    if (oldest == _pending.end()) return;
    Pending due = std::move(*oldest);
    _pending.erase(oldest);
    QTimer::singleShot(0, due.exchange, std::move(due.passed));
  }

  const quint16 _port;
  QObject _context;
  QList<Pending> _pending;
};
