#pragma once
// One answer card as a dark 1200 × 920 infographic: header, key-figure tiles, a donut of the
// percentage distribution with its legend, and a ranking with a stacked bar; encoded as PNG.
#include "models/chat_message.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>

namespace PngInfographic {

// The painted picture, exactly 1200 × 920 pixels.
QImage paint(const QString& establishmentName, const InsightCardModel& card, const QString& companyName,
             const QDateTime& now);
// The picture encoded as PNG; empty when the encoder gives nothing.
QByteArray encode(const QImage& image);

}  // namespace PngInfographic
