#pragma once
// The WhatsApp texts of the card toolbar, the download preview and the cloud hub. Asterisks and
// underscores are WhatsApp's bold and italic marks.
#include "core/json.h"
#include "models/chat_message.h"
#include "models/ixa_cloud_file_item.h"

#include <QString>
#include <optional>

namespace CardShareText {

// "v0.9.4", printed in every signature.
QString appVersion();

// A sale document's message: title and number, company, customer, total, its links and the
// signature. `fallbackLink` is used when the data has no link of its own.
QString voucherMessage(const Json& voucherData, const QString& profileCompany,
                       const std::optional<QString>& fallbackLink = std::nullopt);
// The toolbar's message for an ordinary card; `remoteUrl` is the uploaded report's link.
QString toolbarCardMessage(const InsightCardModel& card, const QString& companyName, const QString& establishmentName,
                           const std::optional<QString>& remoteUrl);
// The preview's message for an ordinary card.
QString previewCardMessage(const InsightCardModel& card, const QString& companyName, const QString& establishmentName,
                           const std::optional<QString>& remoteUrl);
// The hub's message for one cloud file.
QString cloudFileMessage(const IxaCloudFileItem& item, const QString& companyName);

// A voucher total read as the sale document reads it ("1,250.00" included), else 0.
double voucherTotal(const Json& voucherData);

}  // namespace CardShareText
