/*
 * Decides what the customer registration form shows and sends, working on the panel's state and
 * building no widgets. Edits and chip taps go through chipTapped, numberEdited and nameEdited,
 * which keep the document kind, the number and the error line in step. A press then reads the same
 * state without changing it and returns a refusal, or a command with the voucher type that goes
 * with it. Storing the outcome and redrawing are left to the caller.
 */
#include "widgets/forms/customer_registration.h"

#include "core/ecma_pattern.h"
#include "core/json.h"
#include "widgets/panel/dynamic_environment_cards_state.h"

#include <QRegularExpression>

namespace {

// Eight zeros stand for a customer without DNI. They would also pass the eight-digit count of a
// real DNI, so the code tests for them separately.
const QString kNoDocument = QStringLiteral("00000000");
const QString kSinDni = QStringLiteral("SIN_DNI");
const QString kForeign = QStringLiteral("EXTRANJERO");
const QString kQuote = QString::fromUtf8("Cotización");

// Keeps ASCII digits only, so separators do not count: "4127-5368" gives "41275368".
QString digitsOf(const QString& text) {
  QString digits;
  for (const QChar c : text) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
  }
  return digits;
}

bool hasLatinLetter(const QString& text) {
  static const QRegularExpression letter = EcmaPattern::compile(QStringLiteral("[A-Za-z]"));
  return text.contains(letter);
}

// A foreign card or passport keeps only letters, digits and hyphens, upper-cased.
QString foreignCode(const QString& text) {
  // The hyphen stands last in the class so that it is a literal and not a range. "ab-12 34"
  // becomes "AB-1234".
  static const QRegularExpression other = EcmaPattern::compile(QStringLiteral("[^A-Za-z0-9-]"));
  QString code = text;
  code.remove(other);
  return code.toUpper();
}

// The result tells the caller whether an error line has to disappear, so ordinary typing causes no
// redraw.
bool clearError(DynamicEnvironmentCardsState& state) {
  if (!state.registrationError) return false;
  state.registrationError = std::nullopt;
  return true;
}

// A document registration keeps a quote the user chose.
QString keepingQuote(const QString& current, const QString& next) { return current == kQuote ? current : next; }

}  // namespace

namespace CustomerRegistration {

// The order is that of the chips, and the first entry is the fallback of kind(). The ids are also
// written out in numberEdited and form part of the chips' object names, so a change here must be
// made there too.
const QList<DocumentKind>& kinds() {
  static const QString optionalName = QStringLiteral("Nombre o Razón Social (opcional, se autocompleta)");
  static const QString requiredName = QStringLiteral("Nombre Completo o Celular (obligatorio)");
  static const QList<DocumentKind> list{
      {QStringLiteral("DNI"), QString::fromUtf8("DNI (8 díg.)"), QString::fromUtf8("Número de DNI (8 dígitos)"),
       QStringLiteral("Ej. 41275368"), true, optionalName, QStringLiteral("Se seleccionará automáticamente: Boleta de Venta")},
      {QStringLiteral("RUC"), QString::fromUtf8("RUC (11 díg.)"), QString::fromUtf8("Número de RUC (11 dígitos)"),
       QStringLiteral("Ej. 20608912345"), true, optionalName,
       QStringLiteral("Se seleccionará automáticamente: Factura Electrónica")},
      {kForeign, QStringLiteral("CE / Pasap."), QString::fromUtf8("Carné de Extranjería / Pasaporte"),
       QStringLiteral("Ej. 001234567"), false, requiredName,
       QStringLiteral("Se seleccionará automáticamente: Boleta de Venta")},
      {kSinDni, QStringLiteral("Sin DNI"), {}, {}, false, requiredName,
       QStringLiteral("Se seleccionará automáticamente: Nota de Venta (Doc: 00000000)")},
  };
  return list;
}

// The reference points into the static list and stays valid after the call. An unknown id gives
// the DNI entry.
const DocumentKind& kind(const QString& id) {
  for (const DocumentKind& entry : kinds()) {
    if (entry.id == id) return entry;
  }
  return kinds().first();
}

QString notFoundLine(const InsightCardModel* card) {
  if (!card || !card->customerData) return {};
  const QString query = JsonValues::text(*card->customerData, {"query"}).trimmed();
  // "nuevo", in any case, is not treated as a search that failed, so it gets no line.
  if (query.isEmpty() || query.toLower() == QLatin1String("nuevo")) return {};
  return QStringLiteral("No encontramos a \"") + query +
         QString::fromUtf8("\" en el padrón de esta sucursal. Ingresa su documento para consultarlo en RENIEC / SUNAT "
                           "y registrarlo al instante:");
}

void chipTapped(DynamicEnvironmentCardsState& state, const QString& id) {
  state.customerDocType = id;
  if (id == kSinDni) {
    // The kind has no number field, so its number is filled in here.
    state.docNumberCtrl = kNoDocument;
  } else if (state.docNumberCtrl.trimmed() == kNoDocument) {
    // Leaving the zeros in place would make press treat the customer as one without DNI whatever
    // chip is marked. Another number stays: 41275368 survives a tap on the RUC chip.
    state.docNumberCtrl.clear();
  }
  state.registrationError = std::nullopt;
}

// The kind follows the number while it is typed. With 20608912345, the eighth digit selects DNI
// and the ninth moves on to RUC. A shorter number without letters leaves the kind alone, so
// deleting digits does not make the chips jump back.
bool numberEdited(DynamicEnvironmentCardsState& state) {
  const QString text = state.docNumberCtrl.trimmed();
  const QString digits = digitsOf(text);
  const bool letters = hasLatinLetter(text);
  const QString& current = state.customerDocType;
  std::optional<QString> next;
  // Tested first, and excluded again in the DNI test, because the zeros are eight digits too.
  if (text == kNoDocument && current != kSinDni) {
    next = kSinDni;
  } else if (letters && current != kForeign) {
    next = kForeign;
  } else if (digits.size() > 8 && !letters && current != QLatin1String("RUC")) {
    next = QStringLiteral("RUC");
  } else if (digits.size() == 8 && digits != kNoDocument && !letters && current != QLatin1String("DNI")) {
    next = QStringLiteral("DNI");
  }
  // The kind stays, so a redraw is needed only if an error was showing.
  if (!next) return clearError(state);
  state.customerDocType = *next;
  state.registrationError = std::nullopt;
  return true;
}

bool nameEdited(DynamicEnvironmentCardsState& state) { return clearError(state); }

RegistrationOutcome press(const DynamicEnvironmentCardsState& state) {
  const QString number = state.docNumberCtrl.trimmed();
  const QString digits = digitsOf(number);
  // A name of blanks only comes back empty, so the isEmpty tests below catch it too. One that
  // reads like part of a command comes back in quotes.
  const QString name = CommandValues::neutralised(state.customerNameCtrl);
  const QString& kindId = state.customerDocType;
  const auto refuse = [](const QString& message) { return RegistrationOutcome{CommandOutcome::refuse(message)}; };

  if (kindId == kSinDni || number == kNoDocument) {
    if (name.isEmpty()) return refuse(QStringLiteral("Para registrar un cliente Sin DNI (00000000), ingresa su nombre o celular."));
    return {CommandOutcome::send(QStringLiteral("Registra al cliente con DNI 00000000 ") + name),
            QStringLiteral("Nota de Venta")};
  }
  if (kindId == kForeign) {
    const QString code = foreignCode(number);
    // The length is that of the cleaned code, not of the typed text. The zeros are tested again
    // because cleaning can produce them: "0000.0000" passes the first test of this method and
    // becomes 00000000 here.
    if (code.size() < 4 || code.size() > 12 || code == kNoDocument) {
      return refuse(QString::fromUtf8("Ingresa un Carné de Extranjería o Pasaporte válido (4 a 12 caracteres)."));
    }
    if (name.isEmpty()) return refuse(QStringLiteral("Ingresa el nombre completo del cliente extranjero."));
    return {CommandOutcome::send(QStringLiteral("Registra al cliente con CE ") + code + QLatin1Char(' ') + name),
            QStringLiteral("Boleta")};
  }
  // From here the digit count, not the marked chip, chooses between DNI and RUC: 41275368 is sent
  // as a DNI even with the RUC chip marked. Ten digits are refused.
  if (digits.size() != 8 && digits.size() != 11) {
    return refuse(QString::fromUtf8("Ingresa los 8 dígitos del DNI o los 11 dígitos del RUC."));
  }
  const bool ruc = digits.size() == 11;
  // Reached by zeros typed with separators, such as "0000-0000"; the plain eight zeros were
  // handled at the top.
  if (digits == kNoDocument && name.isEmpty()) {
    return refuse(QStringLiteral("Para DNI 00000000 (Sin DNI), ingresa el nombre o celular del cliente."));
  }
  QString command = QStringLiteral("Registra al cliente con ") + (ruc ? QStringLiteral("RUC ") : QStringLiteral("DNI ")) + digits;
  // The name is optional for a real number: 41275368 alone gives "Registra al cliente con DNI
  // 41275368", and with Ana the name follows after a blank.
  if (!name.isEmpty()) command += QLatin1Char(' ') + name;
  const QString docType = ruc ? QStringLiteral("Factura")
                              : digits == kNoDocument ? QStringLiteral("Nota de Venta") : QStringLiteral("Boleta");
  // The only outcome that passes through keepingQuote; the two above set their voucher type
  // whatever was chosen before.
  return {CommandOutcome::send(command), keepingQuote(state.docType, docType)};
}

}  // namespace CustomerRegistration
