// The tax authority's rules for an electronic sale document, checked before it is issued locally.
#include "core/amount_value.h"
#include "core/ecma_pattern.h"
#include "core/json.h"
#include "core/number_text.h"
#include "core/written_number.h"
#include "services/assistant/ixa_agent_service.h"

#include <QStringList>
#include <cmath>
#include <optional>

namespace {

// Money inside the texts; an amount that is not finite shows as 0 (it has no digits to show).
QString shownAmount(double amount) { return IxaAgentService::formatCurrency(std::isfinite(amount) ? amount : 0.0); }

// Nearest two-decimal value, ties away from zero, read back from its text.
double roundToCents(double value) {
  // The finite check comes first, so NaN and infinity become 0 instead of reaching the text
  // conversion.
  return std::isfinite(value) ? WrittenNumber::asWritten(value, WrittenNumber::Kind::Amount) : 0.0;
}

// Two prefix digits plus nine more make the eleven. Only prefix and length are tested, so
// 20000000000 passes here and checkFactura has to catch it separately.
bool isRuc(const QString& digits) {
  static const QRegularExpression pattern = EcmaPattern::compile(QStringLiteral("^(?:10|15|16|17|20)\\d{9}$"));
  return pattern.match(digits).hasMatch();
}

// Eight digits that are not one digit repeated ("00000000" included).
bool isValidDni(const QString& digits) {
  // The size test must stay first, since front() needs a non-empty string. For "11111111" the
  // count is 8, equal to the size, so it is rejected; "11111112" counts 7 and passes.
  return digits.size() == 8 && digits.count(digits.front()) != digits.size();
}

// A name under three characters, the empty one included, counts as generic. The list is compared
// with the whole upper-cased name, so "Cliente Varios" matches, while a longer name that merely
// contains it does not.
bool isGenericName(const QString& name, const QStringList& genericNames) {
  return name.size() < 3 || genericNames.contains(name.toUpper());
}

// An item amount as the server wrote it: a number, or its text as a machine writes one ("1,250.00",
// "21.455"). NaN, infinity and anything else are unreadable: a document must never go out with
// such an amount.
struct ItemAmount {
  std::optional<double> value;
  // How the amount is shown in a refusal: the number's shortest form, else the value as written.
  QString written;

  bool isReadable() const { return value.has_value(); }
};

// A missing key, or an item that is not an object, gives a readable zero rather than an unreadable
// amount. The callers' tests for a positive value then refuse it.
ItemAmount itemAmount(const Json& item, std::initializer_list<const char*> keys) {
  const Json* raw = item.is_object() ? JsonValues::firstPresent(item, keys) : nullptr;
  if (!raw) return {0.0, NumberText::shortest(0.0)};
  const std::optional<double> value = AmountValue::of(*raw);
  return {value, value ? NumberText::shortest(*value) : JsonValues::textForm(*raw)};
}

// Adds to the error list and carries on, so one item can yield up to three messages. The position
// counts from 1, as the user sees it.
void checkItem(const Json& item, int position, QStringList& errors) {
  const QString number = QString::number(position);
  const QString name = item.is_object() ? JsonValues::text(item, {"name"}).trimmed() : QString();
  if (name.size() < 2) errors << QStringLiteral("El ítem #") + number + QStringLiteral(" no tiene descripción válida.");

  const ItemAmount quantity = itemAmount(item, {"quantity", "qty"});
  // Readability is tested first because dereferencing an empty optional is undefined. The accepted
  // range is above 0 up to and including 50000.
  if (!quantity.isReadable() || *quantity.value <= 0 || *quantity.value > 50000) {
    errors << QStringLiteral("La cantidad del ítem #") + number + QStringLiteral(" (") + name +
                  QStringLiteral(") es inválida (") + quantity.written + QStringLiteral(").");
  }
  const ItemAmount price = itemAmount(item, {"price"});
  if (!price.isReadable() || *price.value <= 0) {
    errors << QStringLiteral("El precio unitario del ítem #") + number + QStringLiteral(" (") + name +
                  QStringLiteral(") debe ser mayor a S/ 0.00.");
  }
}

// The document branches exclude one another, so at most one document error is added. The name is
// checked on its own and can add a second.
void checkFactura(const QString& doc, const QString& name, QStringList& errors) {
  if (doc.size() == 8) {
    errors << QStringLiteral("Normativa SUNAT: No se puede emitir FACTURA ELECTRÓNICA con un DNI de 8 dígitos (") + doc +
                  QStringLiteral("). Usa un RUC de 11 dígitos (iniciado en 10 o 20) o cambia a BOLETA DE VENTA.");
  } else if (isRuc(doc) && doc.endsWith(QStringLiteral("000000000"))) {
    // Must come before the general failure branch: a valid prefix followed by nine zeros satisfies
    // isRuc, so the branch below would let it through.
    errors << QStringLiteral("El RUC ingresado (") + doc + QStringLiteral(") no es un número tributario válido.");
  } else if (!isRuc(doc)) {
    errors << QStringLiteral("Normativa SUNAT: La Factura Electrónica exige un RUC peruano válido de 11 dígitos "
                             "(iniciado en 10, 15, 16, 17 o 20). Valor recibido: \"") +
                  (doc.isEmpty() ? QStringLiteral("vacío") : doc) + QStringLiteral("\".");
  }
  static const QStringList genericNames{QStringLiteral("CLIENTE VARIOS"), QStringLiteral("CLIENTES VARIOS"),
                                        QStringLiteral("SIN NOMBRE"), QStringLiteral("PUBLICO GENERAL")};
  if (isGenericName(name, genericNames)) {
    errors << QStringLiteral("Normativa SUNAT: La Factura Electrónica requiere la Razón Social real del adquirente "
                             "(no se permite \"CLIENTE VARIOS\").");
  }
}

void checkBoleta(const QString& doc, const QString& name, double total, QStringList& errors) {
  const bool identified = isValidDni(doc) || isRuc(doc);
  // The limit is inclusive: 700.00 already needs an identified customer and a real name. A NaN
  // total compares false and takes the lower branch; the caller has already added an error for it.
  if (total >= 700) {
    if (!identified) {
      errors << QStringLiteral("Normativa SUNAT: Toda Boleta de Venta igual o mayor a S/ 700.00 (monto actual: S/ ") +
                    shownAmount(total) +
                    QStringLiteral(") exige obligatoriamente un DNI válido de 8 dígitos o RUC del cliente.");
    }
    // "SIN NOMBRE" is an accepted name on a boleta.
    static const QStringList genericNames{QStringLiteral("CLIENTE VARIOS"), QStringLiteral("CLIENTES VARIOS"),
                                          QStringLiteral("PUBLICO GENERAL")};
    if (isGenericName(name, genericNames)) {
      errors << QStringLiteral("Normativa SUNAT: Para Boletas desde S/ 700.00 es obligatorio consignar el nombre "
                               "completo del cliente identificado.");
    }
  } else if (!doc.isEmpty() && doc != QStringLiteral("00000000") && !identified) {
    // Below 700 the customer may stay unidentified, with no document or with "00000000". Anything
    // else that was entered has to be a well-formed DNI or RUC.
    errors << QStringLiteral("El documento del cliente (") + doc +
                  QStringLiteral(") no tiene formato válido de DNI (8 dígitos) ni RUC (11 dígitos).");
  }
}

}  // namespace

// Gathers every error instead of stopping at the first, and returns the cleaned fields and tax
// figures even when valid is false. A type other than factura or boleta gets only the total and
// item checks.
Json IxaAgentService::validateSunatVoucherData(const QString& doc, const QString& name, const QString& docType,
                                               const QList<Json>& items, double total) {
  QString cleanDoc;
  // Keeps ASCII digits only, so "DNI 12345678" becomes "12345678". Later length checks count these
  // digits, not the characters typed.
  for (const QChar c : doc) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) cleanDoc += c;
  }
  const QString cleanName = name.trimmed();
  const QString type = docType.toLower();
  QStringList errors;

  // isfinite is needed because NaN would pass both comparisons. The bounds themselves are
  // accepted: 0.10 and 500000 raise no error.
  if (!std::isfinite(total) || total < 0.10) {
    errors << QStringLiteral("El monto total (S/ ") + shownAmount(total) +
                  QStringLiteral(") debe ser mayor o igual a S/ 0.10. No se permiten comprobantes en S/ 0.00 ni negativos.");
  } else if (total > 500000) {
    errors << QStringLiteral("Por seguridad contable, el monto (S/ ") + shownAmount(total) +
                  QStringLiteral(") supera el límite máximo por chat (S/ 500,000.00). Emítelo desde Korvalis Admin.");
  }
  for (int k = 0; k < items.size(); ++k) checkItem(items[k], k + 1, errors);
  if (type == QStringLiteral("factura")) checkFactura(cleanDoc, cleanName, errors);
  if (type == QStringLiteral("boleta")) checkBoleta(cleanDoc, cleanName, total, errors);

  // Serves only the figures returned below; a negative or non-finite total gives zeros there, next
  // to the error already recorded.
  const double amount = std::isfinite(total) && total >= 0 ? total : 0.0;
  // The total includes 18% tax, so dividing by 1.18 gives the base. The tax is then the remainder
  // after the rounded base, which keeps the two parts adding up to the total: 100.00 gives 84.75
  // and 15.25, and 118.00 gives 100.00 and 18.00.
  const double base = roundToCents(amount / 1.18);
  Json errorTexts = Json::array();
  for (const QString& error : errors) errorTexts.push_back(JsonValues::fromQString(error));
  return Json{
      {"valid", errors.isEmpty()},
      {"errors", errorTexts},
      {"clean_doc", JsonValues::fromQString(cleanDoc)},
      {"clean_name", JsonValues::fromQString(cleanName)},
      {"subtotal_gravado", base},
      {"igv_amount", roundToCents(amount - base)},
      {"total", roundToCents(amount)},
  };
}
