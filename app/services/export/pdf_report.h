#pragma once
// One answer card as a paginated A4 report: banner, title, executive summary, key-figure boxes,
// bar chart with its percentage distribution, the table with a totals row, and page footers.
#include "models/chat_message.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace PdfReport {

QByteArray build(const QString& establishmentName, const InsightCardModel& card, const QString& companyName,
                 const std::optional<QString>& summaryText, const QDateTime& now);

}  // namespace PdfReport
