#pragma once
// A GET whose body is streamed into a device chunk by chunk, never held whole, under the rules of
// every server exchange: https (or loopback http), redirects only to the same origin, a bounded
// size, a deadline on silence, and a body that must be as long as its Content-Length.
//
//   StreamedDownload download(url);
//   download.limitBytes = 2 * announced;
//   download.onChunk = [&](const QByteArray& chunk) { ... return true; };  // false stops it
//   StreamedDownloadResult result = co_await download.run();
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkReply;

struct StreamedDownloadResult {
  enum class Outcome {
    // The whole body was handed to onChunk.
    Complete,
    // onHead or onChunk asked to stop.
    Stopped,
    // The server answered with a status other than 200.
    HttpStatus,
    // The server sent the address on to another origin; it was not followed.
    RedirectRefused,
    // The body would grow past limitBytes: `contentLength` when the head said so at once.
    TooLarge,
    // Connection, address, length, silence or redirects without end: `failure` says which.
    Failed,
  };
  Outcome outcome = Outcome::Failed;
  int httpStatus = 0;
  // The Content-Length, or -1 without one.
  qint64 contentLength = -1;
  qint64 receivedBytes = 0;
  // Spanish, for the user; empty unless Failed.
  QString failure;
};

class StreamedDownload {
 public:
  explicit StreamedDownload(QUrl url) : _url(std::move(url)) {}

  // The body may not grow past this many bytes; a larger Content-Length is refused at once.
  qint64 limitBytes = 0;
  // Design time in ms without a byte before the download counts as stalled (scaled by the
  // deadline setting).
  int stallMs = 30000;
  // After a 200 head, with the Content-Length (-1 without one); false stops the download.
  std::function<bool(qint64 contentLength)> onHead;
  // Each piece of the body, in order; false stops the download before the next.
  std::function<bool(const QByteArray& chunk)> onChunk;

  QCoro::Task<StreamedDownloadResult> run();
  // Ends a running download at once, as onChunk's false would at the next chunk; it fails.
  void stop();

 private:
  QUrl _url;
  QPointer<QNetworkReply> _reply;
};
