/*
 * Joins two ends in one process by posting each send to the event loop as a closure that runs the
 * peer's handler. Both ends post through one shared QObject, so messages and replies of either
 * direction run in the order they were posted. The ends must be linked before the first send, as a
 * delivery uses the peer pointer unchecked.
 */
#include "platform/local_messenger.h"

#include <QHash>
#include <QPointer>

namespace {
// A plain QByteArray copy shares its buffer, and one made by fromRawData points at memory the
// sender may free before the delivery runs.
QByteArray deepCopy(const QByteArray& bytes) { return QByteArray(bytes.constData(), bytes.size()); }
}  // namespace

class LocalMessenger::End : public BinaryMessenger {
 public:
  explicit End(QObject& deliveries) : _deliveries(deliveries) {}

  void connectTo(End& peer) { _peer = &peer; }

  void send(const QString& channel, const QByteArray& message, Reply reply) override {
    End* peer = _peer;
    QPointer<QObject> deliveries = &_deliveries;
    later([peer, deliveries, channel, message = deepCopy(message), reply = std::move(reply)]() mutable {
      Reply answer = [deliveries, reply = std::move(reply)](const QByteArray& bytes) {
        // A handler may answer after the pair is gone; then nobody is left to hear it.
        if (!reply || !deliveries)
          return;
        QMetaObject::invokeMethod(deliveries, [reply, bytes = deepCopy(bytes)] { reply(bytes); }, Qt::QueuedConnection);
      };
      // The handler is looked up on delivery, so one removed in the meantime is not called.
      Handler handler = peer->_handlers.value(channel);
      // With no handler the sender still gets a reply, an empty one, so it is not left waiting.
      if (handler)
        handler(message, std::move(answer));
      else
        answer(QByteArray());
    });
  }

  void setMessageHandler(const QString& channel, Handler handler) override {
    if (handler)
      _handlers.insert(channel, std::move(handler));
    else
      _handlers.remove(channel);
  }

 private:
  void later(std::function<void()> work) { QMetaObject::invokeMethod(&_deliveries, std::move(work), Qt::QueuedConnection); }

  QObject& _deliveries;
  End* _peer = nullptr;
  QHash<QString, Handler> _handlers;
};

LocalMessenger::LocalMessenger() : _host(std::make_unique<End>(_deliveries)), _app(std::make_unique<End>(_deliveries)) {
  _host->connectTo(*_app);
  _app->connectTo(*_host);
}

LocalMessenger::~LocalMessenger() = default;

BinaryMessenger& LocalMessenger::hostEnd() { return *_host; }
BinaryMessenger& LocalMessenger::appEnd() { return *_app; }
