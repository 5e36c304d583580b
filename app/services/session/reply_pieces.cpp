#include "services/session/reply_pieces.h"

#include <QCoro/QCoroTimer>
#include <QNetworkReply>
#include <algorithm>
#include <chrono>

namespace ReplyPieces {

QCoro::Task<QList<QByteArray>> take(QNetworkReply* reply) {
  FreedMemory::returnLargeBlocksWhenFreed();
  QList<QByteArray> pieces;
  // What the readers of a large body build and drop (parsed trees, records, rebuilt views) stays in
  // the allocator's pools until trimmed: hand it back once the burst is over, whoever read it.
  if (reply->bytesAvailable() >= kPieceBytes) FreedMemory::releaseSoon();
  while (reply->bytesAvailable() > 0) {
    pieces.append(reply->read(std::min(reply->bytesAvailable(), kPieceBytes)));
    if (reply->bytesAvailable() <= 0) break;
    // A named task: GCC 12 mishandles temporaries inside a co_await.
    QCoro::Task<> nextTurn = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await nextTurn;
  }
  co_return pieces;
}

QByteArray joined(QList<QByteArray> pieces) {
  if (pieces.size() == 1) return pieces.takeFirst();
  qint64 size = 0;
  for (const QByteArray& piece : pieces) size += piece.size();
  QByteArray bytes;
  bytes.reserve(size);
  for (QByteArray& piece : pieces) {
    bytes.append(piece);
    piece = QByteArray();
  }
  return bytes;
}

}  // namespace ReplyPieces
