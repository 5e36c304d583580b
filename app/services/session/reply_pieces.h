#pragma once
// A finished reply's body taken off it a megabyte per turn of the event loop: copying megabytes out
// in one go stalls the window (fresh pages are slow to touch). The pieces are joined on a worker.
#include "platform/freed_memory.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>

class QNetworkReply;

namespace ReplyPieces {

// As large as the blocks the allocator hands back to the system once freed, so a large body leaves
// no heap behind.
constexpr qint64 kPieceBytes = FreedMemory::kLargeBlockBytes;

// Everything `reply` still holds, in order. The reply must outlive the wait: it is deleted later
// than the last piece is taken, never by a deleteLater issued before.
QCoro::Task<QList<QByteArray>> take(QNetworkReply* reply);

// The pieces as one array; each is let go once copied, so the body is held about once.
QByteArray joined(QList<QByteArray> pieces);

}  // namespace ReplyPieces
