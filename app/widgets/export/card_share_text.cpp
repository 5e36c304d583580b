/*
 * Composes the plain-text messages sent with vouchers, cards and stored files. Voucher data is
 * loose JSON, so its fields pass through small readers that supply fallbacks; cards and files are
 * already typed and are written out directly. Asterisks and underscores in the literals are
 * WhatsApp's marks for bold and italic, so each opening mark needs its closing one.
 */
#include "widgets/export/card_share_text.h"

#include "core/amount_value.h"
#include "core/written_number.h"

#include <QStringList>

namespace CardShareText {
namespace {

// Data that is not an object counts as having no entries, so callers meet one kind of absence,
// nullopt.
std::optional<QString> entryText(const Json& data, const char* key) {
  if (!data.is_object()) return std::nullopt;
  const Json* value = JsonValues::firstPresent(data, {key});
  if (!value) return std::nullopt;
  return JsonValues::textForm(*value);
}

// The fallback stands in only for an entry that is not found. One that is found but blank comes
// back as an empty string, not as the fallback.
QString trimmedOr(const Json& data, const char* key, const QString& fallback) {
  const std::optional<QString> text = entryText(data, key);
  return text ? text->trimmed() : fallback;
}

bool hasLink(const std::optional<QString>& link) { return link && !link->isEmpty(); }

}  // namespace

QString appVersion() { return QStringLiteral("v0.9.4"); }

double voucherTotal(const Json& voucherData) {
  return AmountValue::at(voucherData, {"total"}, 0);
}

// Links are trimmed first, so one made of spaces counts as missing. The company name is used as
// written in the voucher, untrimmed, or taken from the profile when the voucher has none.
QString voucherMessage(const Json& voucherData, const QString& profileCompany, const std::optional<QString>& fallbackLink) {
  const QString a4 = trimmedOr(voucherData, "pdf_a4_url", {});
  const QString ticket = trimmedOr(voucherData, "pdf_ticket_url", {});
  QStringList lines{
      QStringLiteral("🧾 *") + trimmedOr(voucherData, "doc_type_title", QStringLiteral("COMPROBANTE DE PAGO")) + u' ' +
          trimmedOr(voucherData, "document_number", {}) + u'*',
      QStringLiteral("🏢 ") + entryText(voucherData, "company_name").value_or(profileCompany),
      QStringLiteral("👤 Cliente: ") + trimmedOr(voucherData, "customer_name", QStringLiteral("CLIENTE VARIOS")),
      QStringLiteral("💰 Total: S/ ") + WrittenNumber::plain(voucherTotal(voucherData), WrittenNumber::Kind::Amount)};
  if (!a4.isEmpty()) lines << QStringLiteral("📄 *PDF A4:* ") + a4;
  if (!ticket.isEmpty()) lines << QStringLiteral("🧾 *Ticket 80mm:* ") + ticket;
  // The fallback link appears only when the voucher has neither PDF: with a ticket link alone, the
  // message shows the ticket and leaves this out.
  if (a4.isEmpty() && ticket.isEmpty() && hasLink(fallbackLink)) lines << QStringLiteral("📄 *Ver comprobante:* ") + *fallbackLink;
  lines << QStringLiteral("🤖 _Emitido con Ixa (") + appVersion() + QStringLiteral(")_");
  return lines.join(u'\n');
}

QString toolbarCardMessage(const InsightCardModel& card, const QString& companyName, const QString& establishmentName,
                           const std::optional<QString>& remoteUrl) {
  QStringList lines{QStringLiteral("📊 *") + card.title + u'*',
                    QStringLiteral("🏢 ") + companyName + QStringLiteral(" (") + establishmentName + u')'};
  for (const CardItem& item : card.items) lines << QStringLiteral("• ") + item.label + QStringLiteral(": ") + item.value;
  // An empty string becomes a blank line in the join, so a card without figures still has a gap
  // between the company and what follows.
  if (card.items.isEmpty()) lines << QString();
  if (hasLink(remoteUrl)) lines << QStringLiteral("📄 *Ver archivo:* ") + *remoteUrl;
  lines << QStringLiteral("🤖 _Ixa (") + appVersion() + QStringLiteral(")_");
  return lines.join(u'\n');
}

// Unlike the toolbar message, this one has no closing signature. The line break after the company
// is part of the fixed text, so with no figures the message ends in it, or shows a blank line
// before the link.
QString previewCardMessage(const InsightCardModel& card, const QString& companyName, const QString& establishmentName,
                           const std::optional<QString>& remoteUrl) {
  QStringList figures;
  for (const CardItem& item : card.items) figures << QStringLiteral("• ") + item.label + QStringLiteral(": ") + item.value;
  QString text = QStringLiteral("📊 *") + card.title + QStringLiteral("*\n🏢 ") + companyName + QStringLiteral(" (") +
                 establishmentName + QStringLiteral(")\n") + figures.join(u'\n');
  if (hasLink(remoteUrl)) text += QStringLiteral("\n📄 Descargar archivo: ") + *remoteUrl;
  return text;
}

// The link line is written without a check, so the item needs its fileUrl filled in beforehand.
QString cloudFileMessage(const IxaCloudFileItem& item, const QString& companyName) {
  return QStringLiteral("📊 *") + item.reportTitle + QStringLiteral("*\n🏢 ") + companyName +
         QStringLiteral("\n📄 Descargar archivo: ") + item.fileUrl;
}

}  // namespace CardShareText
