/*
 * Turns a chat request to issue or duplicate a boleta or factura into a voucher preview card, or
 * into a refusal that lists what is missing or invalid. The request is read in a fixed order: the
 * customer first, then the document number, then the item and amount from a working copy out of
 * which the name and document were cut, so that they are not taken for goods. The figures then go
 * through validateSunatVoucherData, whose tax amounts fill the card. Both outcomes are sent under
 * the same billing sender, and nothing but compiled patterns is kept between calls.
 */
#include <algorithm>
#include <cmath>

#include "core/number_text.h"
#include "core/typed_amount.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/team/team_local_replies.h"

namespace TeamLocalAssistant {
namespace {

using EcmaPattern::Flag;

const Sender kBilling = {"billing", "IXA · Facturador SUNAT", "Facturación y Preventa (@ixa)"};

QString bulletsOf(const Json& errors) {
  QStringList lines;
  for (const Json& error : errors) lines.append(QStringLiteral("• ") + JsonValues::textForm(error));
  return lines.join(QLatin1Char('\n'));
}

struct KnownCustomer {
  std::initializer_list<const char*> words;
  const char* document;
  const char* name;
};

Outcome refused(const QString& heading, const QString& code, const QString& title, const Json& errors,
                const QString& tail = {}) {
  return outcomeFrom(kBilling, QStringLiteral("validation_error"), 0, heading + bulletsOf(errors) + tail,
                     {{"card_type", "validation_error"},
                      {"error_code", code.toStdString()},
                      {"title", title.toStdString()},
                      {"errors", errors}});
}

// "de Gladys Ccama", "de la señora Rosa Quispe": the customer, not what was sold. A company form
// counts written with or without its points ("SAC", "S.A.C.").
bool namesCustomer(const QString& phrase, const QString& name) {
  const QStringList words = IxaAgentService::_clean(withoutCustomerTitle(phrase)).split(u' ', Qt::SkipEmptyParts);
  // The words of both spellings are pooled, and each typed word must be among them, in whatever
  // order. "Gladys Ccama" fits GLADYS DELIA CCAMA HUARCAYA, while "Rolando Mendoza" fails against
  // ROLANDO TEODORO LLAQUE CCAMA on its second word.
  const QStringList nameWords = IxaAgentService::_clean(name).split(u' ', Qt::SkipEmptyParts) +
                                IxaAgentService::_clean(QString(name).remove(QLatin1Char('.'))).split(u' ', Qt::SkipEmptyParts);
  // all_of is true for an empty range, so without the first test a phrase with no words left would
  // pass for any customer.
  return !words.isEmpty() &&
         std::all_of(words.begin(), words.end(), [&](const QString& word) { return nameWords.contains(word); });
}

}  // namespace

// cleaned must be the normalised form of raw, in lower case and without accents, because the
// keywords here are written that way ("ultima factura"); raw supplies the typed name and the
// document numbers.
Outcome voucherPreview(const QString& raw, const QString& cleaned, qsizetype messageCount, const Business& business) {
  const bool boleta = cleaned.contains(QStringLiteral("boleta"));
  const QString type = boleta ? QStringLiteral("boleta") : QStringLiteral("factura");
  const QString title = boleta ? QStringLiteral("BOLETA DE VENTA ELECTRÓNICA") : QStringLiteral("FACTURA ELECTRÓNICA");
  const bool duplicate = containsAny(cleaned, {"duplica", "ultima factura", "ultima boleta"});
  // Derived from the message count alone: 12 messages give PREVENTA #512.
  const qint64 previewNumber = static_cast<qint64>(messageCount) + 500;

  // The name as typed, read first: a known customer is taken only when the typed name is theirs, so
  // a new "Rolando Mendoza" is never made out to the known Rolando. Its words are never read for the item.
  static const QRegularExpression customerName = EcmaPattern::compile(
      QStringLiteral(
          "\\b(?:(?:el|la)\\s+)?(?:a\\s+nombre\\s+de|a|para|cliente|empresa|raz[oó]n\\s+social|señora?|sra?\\.?|don|doña)\\s+"
          "([a-zA-Z0-9áéíóúüñÁÉÍÓÚÜÑ'’\\-\\.\\s]{3,45}?)(?=\\s+(?:con\\s+ruc|con\\s+dni|ruc|dni|por|de\\s+\\d|"
          "s\\/|\\d|$))"),
      Flag::IgnoreCase);
  static const QRegularExpression notAName = EcmaPattern::compile(
      QStringLiteral("^(una?|la|el|ultima|última|factura|boleta|comprobante|ruc|dni)$"), Flag::IgnoreCase);
  const QRegularExpressionMatch named = customerName.match(raw);
  QString typedName = named.hasMatch() ? withoutCustomerTitle(named.captured(1)).toUpper() : QString();
  if (matches(notAName, typedName)) typedName.clear();
  // With no typed name this agrees with any customer, leaving the keyword alone to decide; with
  // one, all its words must belong to the known name.
  const auto typedNameIs = [&typedName](const char* knownName) {
    return typedName.isEmpty() || namesCustomer(typedName, QString::fromUtf8(knownName));
  };
  // The match offsets are positions in raw, so cutting out the name has to be the first edit made
  // to this copy.
  QString work = raw;
  // Cut out with a mark that no item or concept runs across ("de la señora ..." leaves no "de" to take).
  if (!typedName.isEmpty()) work.replace(named.capturedStart(0), named.capturedLength(0), QStringLiteral(" ; "));

  QString document;
  QString name;
  const KnownCustomer known[] = {
      {{"velcaro"}, "20547136982", "INVERSIONES VELCARO S.A.C."},
      {{"constructora", "altoriva"}, "20536271904", "CONSTRUCTORA ALTORIVA S.A.C."},
      {{"textil", "corporacion"}, "20473650218", "CORPORACIÓN TEXTIL SOLVANTA S.A.C."},
      {{"distribuidora norvia"}, "20619473025", "DISTRIBUIDORA NORVIA S.A.C."},
      {{"isidro zavaleta"}, "49051837", "ISIDRO RENATO ZAVALETA BAZÁN"},
      {{"gladys ccama"}, "70394516", "GLADYS DELIA CCAMA HUARCAYA"},
  };
  // The built-in customers and the duplicated voucher are sample data offline.
  bool sample = duplicate;
  // The first hit wins. A known document number is enough by itself, but a word counts only if the
  // typed name agrees: "Constructora Altoriva" picks its row, while "Constructora Andina" contains
  // the word "constructora" and is still turned down, because "andina" is not in the known name.
  for (const KnownCustomer& customer : known) {
    bool hit = raw.contains(QString::fromUtf8(customer.document));
    for (const char* word : customer.words) hit = hit || (cleaned.contains(QString::fromUtf8(word)) && typedNameIs(customer.name));
    if (hit) {
      document = QString::fromUtf8(customer.document);
      name = QString::fromUtf8(customer.name);
      sample = true;
      break;
    }
  }
  static const QRegularExpression rolando = EcmaPattern::compile(QStringLiteral("\\brolando\\b"));
  if (name.isEmpty() && ((matches(rolando, cleaned) && typedNameIs("ROLANDO TEODORO LLAQUE CCAMA")) ||
                         raw.contains(QStringLiteral("46270583")))) {
    document = QStringLiteral("46270583");
    name = QStringLiteral("ROLANDO TEODORO LLAQUE CCAMA");
    sample = true;
  }
  static const QRegularExpression labelledDocument =
      EcmaPattern::compile(QStringLiteral("\\b(?:ruc|dni)\\s*[:#]?\\s*(\\d+)\\b"), Flag::IgnoreCase);
  static const QRegularExpression bareDocument = EcmaPattern::compile(QStringLiteral("\\b(\\d{11}|\\d{8})\\b"));
  const QRegularExpressionMatch labelled = labelledDocument.match(raw);
  // A number labelled RUC or DNI replaces the known customer's, whatever its length, so an odd one
  // is kept for the validation to judge. An unlabelled number is used only when there is no
  // document yet, and only with exactly 8 or 11 digits.
  if (labelled.hasMatch()) {
    document = labelled.captured(1);
  } else if (document.isEmpty()) {
    const QRegularExpressionMatch bare = bareDocument.match(raw);
    if (bare.hasMatch()) document = bare.captured(1);
  }
  if (name.isEmpty()) name = typedName;
  if (name.isEmpty() && !document.isEmpty()) {
    static const QRegularExpression rucShape = EcmaPattern::compile(QStringLiteral("^(10|15|16|17|20)\\d{9}$"));
    static const QRegularExpression dniShape = EcmaPattern::compile(QStringLiteral("^\\d{8}$"));
    // Prefix 20 is worded as a company and the other accepted prefixes as a business; a number
    // that fits neither shape leaves the name empty.
    if (matches(rucShape, document)) {
      name = document.startsWith(QStringLiteral("20"))
                 ? QStringLiteral("EMPRESA CORPORATIVA RUC %1 S.A.C.").arg(document)
                 : QStringLiteral("NEGOCIO RUC %1").arg(document);
    } else if (matches(dniShape, document)) {
      name = QStringLiteral("CLIENTE DNI %1").arg(document);
    }
  }

  QString description;
  qint64 quantity = 1;
  double price = 0;
  std::optional<double> total;
  QString intro;
  if (duplicate) {
    if (name.isEmpty() && document.isEmpty()) {
      return refused(
          QStringLiteral("⚠️ **Falta especificar el cliente para duplicar (0 créditos consumidos):**\n"),
          QStringLiteral("missing_customer_for_duplicate"), QStringLiteral("Indica el Cliente a Duplicar"),
          Json::array({"Debes indicar de qué cliente o RUC deseas duplicar el último comprobante (ej. \"@ixa "
                       "duplica la última factura de Inversiones Velcaro\").",
                       "Por seguridad, @ixa nunca duplica una factura al azar sin confirmar el cliente."}));
    }
    description = QStringLiteral("SERVICIO / VENTA MAYORISTA");
    price = 480.0;
    total = 480.0;
  } else {
    // The chosen document goes first because a labelled one can have any length; documentNumber
    // then clears other runs of 8 to 11 digits. Left in, such digits could be read as a quantity
    // or an amount.
    if (!document.isEmpty()) work.replace(document, QStringLiteral(" "));
    static const QRegularExpression documentNumber = EcmaPattern::compile(QStringLiteral("\\b\\d{8,11}\\b"));
    // Groups 1 and 2 are the quantity and the item, so group 3 is the first one inside
    // amountPattern(); a capturing group added before it would shift the numbering. "10 bolsas de
    // cemento a S/ 28.00" gives 10, "bolsas de cemento" and 28.00.
    static const QRegularExpression itemLine =
        EcmaPattern::compile(QStringLiteral("\\b(\\d+)\\s+([a-zA-Z0-9áéíóúñÁÉÍÓÚÑ\\s]{2,40}?)\\s+(?:a|x|@|precio\\s+"
                                            "unitario)\\s*(?:s\\/\\.?)?\\s*") +
                                 amountPattern(),
                             Flag::IgnoreCase);
    static const QRegularExpression conceptPattern =
        // The item may close the request too: "... por S/ 50 de 2 cajas de leche".
        EcmaPattern::compile(QStringLiteral("(?:concepto|de)\\s+([a-zA-Z0-9áéíóúñÁÉÍÓÚÑ\\s]{3,35}?)(?=\\s+(?:por|s\\/|"
                                            "total|a\\s+s\\/)|\\s*[.!?]?\\s*$)"),
                             Flag::IgnoreCase);
    work.replace(documentNumber, QStringLiteral(" "));
    const QRegularExpressionMatch line = itemLine.match(work);
    if (line.hasMatch()) {
      quantity = JsonValues::parseInteger(line.captured(1)).value_or(1);
      description = line.captured(2).trimmed().toUpper();
      // If the unit price cannot be read, total stays empty and the request is refused as lacking
      // an amount.
      if (const std::optional<double> unit = TypedAmount::read(line.captured(3))) {
        price = *unit;
        // Rounded to the céntimo so that binary fractions do not reach the total: 3 units at 0.10
        // give 0.30, not 0.30000000000000004.
        total = std::round(quantity * *unit * 100.0) / 100.0;
      }
    } else {
      total = statedTotal(work).value;
      price = total.value_or(0);
      const QRegularExpressionMatch conceptMatch = conceptPattern.match(work);
      // A pattern without a match yields an empty capture, which takes the generic description, as
      // does a concept that is just the customer's name.
      const QString conceptText = conceptMatch.captured(1).trimmed();
      description = conceptText.isEmpty() || namesCustomer(conceptText, name) ? QStringLiteral("PRODUCTO / SERVICIO COMERCIAL")
                                                                              : conceptText.toUpper();
    }
    // Gaps are collected before refusing, so one reply can name both the missing customer and the
    // missing amount.
    Json missing = Json::array();
    if (!boleta && name.isEmpty() && document.isEmpty()) {
      missing.push_back("Falta indicar el cliente o número de RUC (11 dígitos) para la Factura Electrónica.");
    }
    if (!total) {
      missing.push_back(
          "Falta indicar el importe o detalle con precio del comprobante (ej. \"por 10 bolsas de cemento a "
          "S/ 28.00\" o \"por S/ 280.00\"). @ixa no inventa productos ni montos.");
    }
    if (!missing.empty()) {
      return refused(QStringLiteral("⚠️ **Faltan datos obligatorios para preparar la Vista Previa (0 créditos "
                                    "consumidos):**\n"),
                     QStringLiteral("missing_voucher_data"), QStringLiteral("Datos Incompletos para ") + title, missing,
                     QStringLiteral("\n\n💡 **Ejemplo válido**: `@ixa emite ") +
                         (boleta ? QStringLiteral("boleta a DNI 49051837 por S/ 120.00")
                                 : QStringLiteral("factura a RUC 20547136982 por 10 bolsas de cemento a S/ 28.00")) +
                         QStringLiteral("`"));
    }
    // Below 700 a boleta may go to an unnamed buyer, so blanks get placeholders: at 699.99 they
    // are filled in, at 700.00 they stay blank for the validation to judge.
    if (boleta && *total < 700) {
      if (name.isEmpty()) name = QStringLiteral("CLIENTES VARIOS");
      if (document.isEmpty()) document = QStringLiteral("00000000");
    }
  }

  // total holds a value on both paths to this point: the duplicate branch sets it, and the other
  // has already returned if it was empty.
  const Json item = {
      {"name", description.toStdString()}, {"quantity", quantity}, {"price", price}, {"subtotal", *total}};
  const Json check = IxaAgentService::validateSunatVoucherData(document, name, type, {item}, *total);
  if (!JsonValues::isTrue(check, "valid")) {
    // The code is worked out here from the values, not taken from the check, and stays generic
    // when no case below fits.
    QString code = QStringLiteral("sunat_validation_failed");
    if (duplicate) {
      if (!boleta && document.size() == 8) code = QStringLiteral("dni_cannot_emit_factura");
      return refused(QStringLiteral("🚫 **Validación SUNAT rechazada al duplicar (0 créditos consumidos):**\n"), code,
                     QStringLiteral("Regla Tributaria SUNAT"), check.value("errors", Json::array()));
    }
    // The amount is judged before the document, so a factura for 0.05 to a DNI reports the amount.
    // Exactly 0.10 and 500000 fall through to the document tests.
    if (*total < 0.10) {
      code = QStringLiteral("invalid_total_amount");
    } else if (*total > 500000) {
      code = QStringLiteral("amount_exceeds_safety_limit");
    } else if (!boleta) {
      code =
          document.size() == 8 ? QStringLiteral("dni_cannot_emit_factura") : QStringLiteral("missing_or_invalid_ruc");
    } else if (*total >= 700) {
      code = QStringLiteral("boleta_700_requires_dni");
    }
    return refused(QStringLiteral("🚫 **Validación SUNAT rechazada (0 créditos consumidos):**\n"), code,
                   QStringLiteral("Validación Fiscal SUNAT · ") + title, check.value("errors", Json::array()));
  }
  // check is const, and nlohmann's operator[] needs the key to exist there, so a valid result must
  // carry both subtotal_gravado and igv_amount. A document that is not 11 characters long is
  // labelled DNI, the placeholder included.
  Json voucher = {{"is_preview", true},
                  {"sale_prev_id", previewNumber},
                  {"doc_type", type.toStdString()},
                  {"doc_type_title", ("VISTA PREVIA · " + title).toStdString()},
                  {"document_number", ("PREVENTA #" + QString::number(previewNumber)).toStdString()},
                  {"customer_name", name.toStdString()},
                  {"customer_doc", document.toStdString()},
                  {"customer_doc_label", document.size() == 11 ? "RUC" : "DNI"},
                  {"items", Json::array({item})},
                  {"subtotal_gravado", check["subtotal_gravado"]},
                  {"igv_amount", check["igv_amount"]},
                  {"total", *total},
                  {"sunat_validated", !business.offline}};
  if (business.offline) {
    // Never confirmed as it is: the server is asked for its own preview of the same request.
    voucher["local_preview"] = true;
    voucher["request_text"] = raw.toStdString();
  }
  // The multi-argument arg() fills the markers in one pass, so a percent sign and digit inside a
  // customer's name would not be replaced in turn. The voucher numbers of a duplicate are fixed
  // text.
  const QString text =
      duplicate
          ? QStringLiteral(
                "✅ Listo equipo: dupliqué la última %1 **%2** de **%3** y preparé la **Preventa #%4** por **S/ "
                "%5** *(0 cr. borrador · 2 cr. al emitir)*.\n\nRevisa la **Vista Previa** aquí abajo y toca "
                "**✔ Confirmar y emitir**.")
                .arg(type, boleta ? QStringLiteral("B001-00240") : QStringLiteral("F001-00089"), name,
                     QString::number(previewNumber), money(*total))
          : QStringLiteral(
                "🧾 Listo equipo: preparé la **Vista Previa (Preventa #%1)** de **%2** para **%3** por **S/ %4** "
                "*(0 cr. borrador · 2 cr. al emitir)*.\n\nRevisa el detalle (Op. Gravada: S/ %5 + IGV 18%: S/ %6) "
                "y toca **✔ Confirmar y emitir** aquí mismo en el chat.")
                .arg(QString::number(previewNumber), title, name, money(*total),
                     money(JsonValues::number(check, {"subtotal_gravado"}, 0)),
                     money(JsonValues::number(check, {"igv_amount"}, 0)));
  return outcomeFrom(kBilling, QStringLiteral("voucher_preview"), 0, text + (sample ? sampleNote(business) : QString()),
                     {{"card_type", "voucher_preview"}, {"voucher", std::move(voucher)}});
}

}  // namespace TeamLocalAssistant
