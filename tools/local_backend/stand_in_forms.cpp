// The stand-in's answers to the operation forms' commands, so the forms can be walked locally.
#include "core/ecma_pattern.h"
#include "core/json.h"
#include "core/machine_amount.h"
#include "core/number_text.h"
#include "stand_in.h"

#include <QRegularExpression>

namespace {

// What splitCustomer takes out of the customer text: the name without its clause quotes, and the
// document code, or a dash when the text doesn't end in one.
struct SaleLine {
  QString customer;
  QString document;
};

// The forms put a value that reads like a clause between double quotes; the value is what is inside.
QString unquoted(const QString& value) {
  // A lone double quote both starts and ends with that character, so the length check keeps it as
  // a plain value.
  const bool quoted = value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'));
  return quoted ? value.mid(1, value.size() - 2) : value;
}

// "Ana Soto (45678912)" -> name and document.
void splitCustomer(const QString& text, SaleLine& line) {
  // The end anchor makes the last bracketed code the document: Ana (Norte) (45678912) gives the
  // name Ana (Norte) and the code 45678912. Brackets holding a space or an accented letter don't
  // match and stay in the name.
  static const QRegularExpression withDocument = EcmaPattern::compile(QStringLiteral("^(.*?) \\(([A-Za-z0-9\\-]+)\\)$"));
  const QRegularExpressionMatch match = withDocument.match(text);
  // The quotes come off after the split, because the document stands outside them: "Ana Soto"
  // (45678912) would not count as quoted while the code still follows.
  line.customer = unquoted(match.hasMatch() ? match.captured(1) : text);
  line.document = match.hasMatch() ? match.captured(2) : QStringLiteral("-");
}

// Matches by lower-case prefix, so Factura electrónica still gives factura; a kind with none of
// the three prefixes becomes nota_venta.
QString docCode(const QString& kind) {
  const QString lower = kind.toLower();
  if (lower.startsWith(QStringLiteral("cotiz"))) return QStringLiteral("cotizacion");
  if (lower.startsWith(QStringLiteral("factura"))) return QStringLiteral("factura");
  if (lower.startsWith(QStringLiteral("boleta"))) return QStringLiteral("boleta");
  return QStringLiteral("nota_venta");
}

// Credit is tested first because its clause has no "pagado con" to strip. Otherwise the first word
// after those words is the method, in capitals: "pagado con tarjeta visa" gives TARJETA.
std::string paymentMethodOf(const QString& clause) {
  if (clause.startsWith(QString::fromUtf8("al crédito"))) return "CRÉDITO";
  QString method = clause;
  method.remove(QStringLiteral("pagado con "));
  return method.section(QLatin1Char(' '), 0, 0).toUpper().toStdString();
}

// The sale commands' lines: "2.50 unidad de Pan con precio unitario S/ 2.398 y 3 unidad de ...".
Json saleItems(const QString& lines, double* sum) {
  // The lookahead sees the next " y " and digit without consuming them, so the following match can
  // start there. A joining "y" inside a name does no harm: "2 unidad de Pan y queso con precio
  // unitario S/ 3.50" is one line named Pan y queso.
  static const QRegularExpression line = EcmaPattern::compile(QString::fromUtf8(
      "(?:^| y )(\\d+(?:\\.\\d+)?) unidad de (\"[^\"]*\"|.+?) con precio unitario S/ (-?\\d+\\.\\d+)(?= y \\d|$)"));
  // Text that fits no line is passed over, so a list without a match gives an empty array and a
  // sum of 0.
  Json items = Json::array();
  *sum = 0;
  for (QRegularExpressionMatchIterator it = line.globalMatch(lines); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    // An unreadable quantity counts as 1 and an unreadable price as 0, so the line is still
    // listed.
    const double quantity = MachineAmount::read(match.captured(1)).value_or(1);
    const double price = MachineAmount::read(match.captured(3)).value_or(0);
    // Subtotals and the sum are not rounded: 2.50 at 2.398 is kept as 5.995.
    items.push_back({{"name", unquoted(match.captured(2)).toStdString()},
                     {"quantity", quantity},
                     {"price", price},
                     {"subtotal", quantity * price}});
    *sum += quantity * price;
  }
  return items;
}

// The pre-sale preview command: a preview card numbered as asked, or with the next number.
std::optional<Json> previewReply(const QString& message) {
  // Groups in order: document kind, pre-sale number, customer, sale lines, payment clause, e-mail,
  // send flag, observation. A quoted customer is taken whole, so " por " inside the quotes can't
  // end the name early. Both ends are anchored, so extra text around the command means no match.
  static const QRegularExpression command = EcmaPattern::compile(QString::fromUtf8(
      "^Prepara la vista previa de una (.+?) \\[VISTA_PREVIA_PREVENTA(?: sale_prev_id=(\\d+))?\\] para el cliente "
      "(\"[^\"]*\"(?: \\([A-Za-z0-9\\-]+\\))?|.+?) por (\\d.*? con precio unitario S/ -?\\d+\\.\\d+)"
      "(?: (pagado con .+?|al crédito .+?))?(?: correo: (\\S+)( enviar_correo_si)?)?(?: observacion: (.+))?$"));
  // Static, so numbering runs on through the process; the increment comes before use and the first
  // new preview is 141.
  static qint64 nextPreSale = 140;
  const QRegularExpressionMatch match = command.match(message.trimmed());
  if (!match.hasMatch()) return std::nullopt;
  SaleLine line;
  splitCustomer(match.captured(3), line);
  double total = 0;
  const Json items = saleItems(match.captured(4), &total);
  const QString code = docCode(match.captured(1));
  // A number given in the command is reused and leaves the counter alone, so revising preview 141
  // keeps it 141.
  const qint64 number = match.captured(2).isEmpty() ? ++nextPreSale : match.captured(2).toLongLong();
  const bool credit = match.captured(5).startsWith(QString::fromUtf8("al crédito"));
  Json data = {{"status", "preview"},
               {"sale_prev_id", number},
               {"doc_type", code.toStdString()},
               {"name", line.customer.toStdString()},
               {"document", line.document.toStdString()},
               {"payment_condition", credit ? "CRÉDITO" : "CONTADO"},
               {"total", total},
               {"pending_amount", credit ? total : 0.0},
               {"items", items},
               {"sender_email", "ventas@minimarketlosandes.pe"}};
  // A quotation carries no payment method at all; for the other kinds the key is present even when
  // the command had no payment clause.
  if (code != QLatin1String("cotizacion")) data["payment_method"] = paymentMethodOf(match.captured(5));
  if (!match.captured(6).isEmpty()) data["customer_email"] = match.captured(6).toStdString();
  // The send flag sits inside the e-mail group of the pattern, so this can be true only when an
  // address was given.
  data["send_email"] = !match.captured(7).isEmpty();
  if (!match.captured(8).isEmpty()) data["observation"] = unquoted(match.captured(8)).toStdString();
  const QString reply = QString::fromUtf8("Aquí tienes la vista previa de la preventa #%1. Revísala y confírmala para emitir.")
                            .arg(number);
  return Json{{"status", "ok"},
              {"reply", reply.toStdString()},
              {"cards", Json::array({{{"type", "kpi"}, {"title", "Vista previa"}, {"customer_data", data}}})}};
}

// The confirm command: the issued document of that pre-sale.
std::optional<Json> issueReply(const QString& message, const QString& establishmentName) {
  // Groups read below: 2 kind, 3 customer, 4 sale lines, 5 stated total, 6 payment, 7 address to
  // send to, 8 address only noted, 9 observation. Unlike in the preview command, the payment
  // clause is required. Changing the brackets shifts these numbers and every captured() call that
  // depends on them.
  static const QRegularExpression command = EcmaPattern::compile(QString::fromUtf8(
      "^\\[CONFIRMAR_EMISION_PREVENTA(?: sale_prev_id=(\\d+))?\\] Confirmo la vista previa: emite ahora una (.+?) "
      "para el cliente (\"[^\"]*\"(?: \\([A-Za-z0-9\\-]+\\))?|.+?) por (\\d.*? con precio unitario S/ -?\\d+\\.\\d+)"
      "(?: por un total de S/ (-?\\d+\\.\\d{2}))? pagado con (.+?)"
      "(?: enviar_correo_si al correo (\\S+)| correo: (\\S+))?(?: observacion: (.+))?$"));
  static qint64 nextSale = 230;
  const QRegularExpressionMatch match = command.match(message.trimmed());
  if (!match.hasMatch()) return std::nullopt;
  SaleLine line;
  splitCustomer(match.captured(3), line);
  double sum = 0;
  const Json items = saleItems(match.captured(4), &sum);
  const QString code = docCode(match.captured(2));
  // One counter serves every document kind, so a boleta issued as 231 may be followed by a factura
  // numbered 232.
  const qint64 saleId = ++nextSale;
  const QString series = code == QLatin1String("factura") ? QStringLiteral("F001")
                         : code == QLatin1String("boleta") ? QStringLiteral("B001")
                         : code == QLatin1String("cotizacion") ? QStringLiteral("C001")
                                                               : QStringLiteral("NV01");
  // The number is padded with zeros to eight digits: sale 231 as a boleta becomes B001-00000231.
  const QString number = series + QStringLiteral("-%1").arg(saleId, 8, 10, QLatin1Char('0'));
  // A total stated in the command wins over the sum of the lines; the sum is used when none was
  // stated or it can't be read.
  const double total = match.captured(5).isEmpty() ? sum : MachineAmount::read(match.captured(5)).value_or(sum);
  const QString mailed = match.captured(7);
  Json voucher = {{"company_ruc", "20601234567"},
                  {"company_name", "Minimarket Los Andes S.A.C."},
                  {"company_trade_name", establishmentName.isEmpty() ? "Sede Principal" : establishmentName.toStdString()},
                  {"establishment_address", "Av. Los Incas 123, Cusco"},
                  {"doc_type", code.toStdString()},
                  {"doc_type_title", match.captured(2).toUpper().toStdString()},
                  {"document_number", number.toStdString()},
                  {"customer_name", line.customer.toStdString()},
                  {"customer_doc_label", line.document.size() == 11 ? "RUC" : "DNI"},
                  {"customer_doc", line.document.toStdString()},
                  {"date_issue", "2026-12-14"},
                  {"time_issue", "17:20:45"},
                  {"seller_name", "Caja 1"},
                  {"payment_method", match.captured(6).toStdString()},
                  {"total", total},
                  {"items", items},
                  {"sale_id", saleId},
                  {"sender_email", "ventas@minimarketlosandes.pe"}};
  // Groups 7 and 8 are alternatives in the pattern, so at most one is filled. Only the sending
  // clause marks the voucher as e-mailed; the other address is just recorded.
  if (!mailed.isEmpty()) {
    voucher["customer_email"] = mailed.toStdString();
    voucher["email_sent"] = true;
  } else if (!match.captured(8).isEmpty()) {
    voucher["customer_email"] = match.captured(8).toStdString();
  }
  if (!match.captured(9).isEmpty()) voucher["observation"] = unquoted(match.captured(9)).toStdString();
  const QString reply = QString::fromUtf8("Listo, emití %1 por %2.").arg(number, NumberText::money(total));
  return Json{{"status", "ok"},
              {"reply", reply.toStdString()},
              {"credits", {{"cost", 2}, {"cost_label", "Emisión de comprobante"}}},
              {"cards", Json::array({{{"type", "document"}, {"title", number.toStdString()}, {"total", total},
                                      {"voucher", voucher}}})}};
}

}  // namespace

// Tries the preview, the issue and the cash opening in turn. Their patterns start with different
// words, so one message fits at most one of them, and nullopt means it was none of these commands.
std::optional<Json> StandIn::formsReply(const QString& message, const QString& establishmentName) {
  if (auto preview = previewReply(message)) return preview;
  if (auto issued = issueReply(message, establishmentName)) return issued;
  // Exactly two decimals are required: "S/ 100.00" opens the cash, "S/ 100" is not recognised.
  static const QRegularExpression openCash = EcmaPattern::compile(QStringLiteral("^Abre mi caja con S/ (\\d+\\.\\d{2})$"));
  const QRegularExpressionMatch match = openCash.match(message.trimmed());
  if (!match.hasMatch()) return std::nullopt;
  const double amount = JsonValues::parseDouble(match.captured(1)).value_or(0);
  const QString name = establishmentName.isEmpty() ? QStringLiteral("tu sede") : establishmentName;
  const QString reply = QString::fromUtf8("Listo, abrí tu caja en %1 con %2 en efectivo. ¡Buen turno!")
                            .arg(name, NumberText::money(amount));
  // Charged as the action it is, as the platform's server does.
  return Json{{"status", "ok"},
              {"reply", reply.toStdString()},
              {"credits", {{"cost", 2}, {"cost_label", "Apertura de caja"}}},
              {"cards", Json::array({{{"type", "kpi"},
                                      {"title", "Caja abierta"},
                                      {"subtitle", name.toStdString()},
                                      {"items", Json::array({{{"label", "Monto inicial"}, {"value", amount}, {"format", "money"}}})}}})}};
}
