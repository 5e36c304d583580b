#include "services/assistant/issued_document_reader.h"

#include "core/ecma_pattern.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// Lines that may start the JSON after a prefix: a warning may itself hold lines starting with a
// brace (an array dump), and each try parses up to the end, so only the first few are tried.
constexpr int kMaxObjectStarts = 4;

// The platform's document numbers: a series such as B001, F001, FC01, EB01, NV01 or C001, a dash
// and the number.
const QRegularExpression& serverNumber() {
  static const QRegularExpression pattern =
      EcmaPattern::compile(QStringLiteral("\\b([BFE][A-Z0-9]\\d{2}|NV\\d{2}|C\\d{3})-(\\d{1,8})\\b"));
  return pattern;
}

// A number as people write one: any case, a blank or no dash between series and number.
const QRegularExpression& typedNumber() {
  static const QRegularExpression pattern = EcmaPattern::compile(
      QStringLiteral("\\b([BFE][A-Z0-9]\\d{2}|NV\\d{2}|C\\d{3})[\\s-]*(\\d{1,8})\\b"), EcmaPattern::Flag::IgnoreCase);
  return pattern;
}

// Sentences break at a line break, or an end mark followed by a blank or the end, so "S/ 7.50"
// stays whole.
const QRegularExpression& sentenceEnd() {
  static const QRegularExpression pattern = EcmaPattern::compile(QStringLiteral("[\\r\\n]+|[.!?;]+(?=\\s|$)"));
  return pattern;
}

// The server saying it issued a document just now, in its own voice: "emití", "generé", "he
// emitido", "emitida con éxito". "Fue emitida", "se emitió" or a list of documents "emitida" may
// answer a question about an earlier one.
const QRegularExpression& issuingWord() {
  static const QRegularExpression pattern = EcmaPattern::compile(
      QStringLiteral("(?:emit[ií]|gener[eé])(?![a-záéíóúñ])|(?:he|hemos) (?:emitido|generado)|"
                     "(?:emitid[oa]|generad[oa]) (?:correctamente|con [eé]xito|exitosamente)"),
      EcmaPattern::Flag::IgnoreCase);
  return pattern;
}

// A sentence that says something failed, was undone or names an earlier document proves nothing.
const QRegularExpression& failingWord() {
  static const QRegularExpression pattern = EcmaPattern::compile(
      QStringLiteral("\\b(?:no|sin|error|ayer)\\b|fall[oóa]|rechaz|inv[aá]lid|anul|duplicad|pendiente|[uú]ltim|anterior"),
      EcmaPattern::Flag::IgnoreCase);
  return pattern;
}

// One key per document whatever its zeros or case: "B001-120" and "b001 00000120" are one.
QString key(const QRegularExpressionMatch& match) {
  return match.captured(1).toUpper() + QLatin1Char('-') + QString::number(match.captured(2).toLongLong());
}

QSet<QString> numbersNamedIn(const QString& text) {
  QSet<QString> keys;
  for (auto it = typedNumber().globalMatch(text); it.hasNext();) keys.insert(key(it.next()));
  return keys;
}

// The first number of the server's text, or of its cards, that the order does not name.
QString firstNotNamed(const QStringList& numbers, const QSet<QString>& named) {
  for (const QString& number : numbers) {
    const QRegularExpressionMatch match = serverNumber().match(number);
    if (!named.contains(match.hasMatch() ? key(match) : number.toUpper())) return number;
  }
  return {};
}

QStringList issuedNumbersIn(const QString& text) {
  QStringList numbers;
  qsizetype from = 0;
  for (auto ends = sentenceEnd().globalMatch(text);;) {
    const bool more = ends.hasNext();
    const QRegularExpressionMatch end = more ? ends.next() : QRegularExpressionMatch();
    const QString sentence = text.mid(from, more ? end.capturedStart() - from : -1);
    if (issuingWord().match(sentence).hasMatch() && !failingWord().match(sentence).hasMatch()) {
      for (auto it = serverNumber().globalMatch(sentence); it.hasNext();) numbers.append(it.next().captured());
    }
    if (!more) break;
    from = end.capturedEnd();
  }
  return numbers;
}

}  // namespace

QString IssuedDocumentReader::issuedIn(const QString& text, const QString& order) {
  return firstNotNamed(issuedNumbersIn(text), numbersNamedIn(order));
}

QList<IssuedDocumentReader::Number> IssuedDocumentReader::numbersIn(const QString& text) {
  QList<Number> numbers;
  for (auto it = serverNumber().globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    numbers.append({match.captured(1).toUpper(), match.captured(2).toLongLong()});
  }
  return numbers;
}

std::optional<Json> IssuedDocumentReader::objectAfterPrefix(const QString& body) {
  qsizetype at = body.startsWith(QLatin1Char('{')) ? 0 : body.indexOf(QStringLiteral("\n{"));
  for (int tries = 0; at >= 0 && tries < kMaxObjectStarts; ++tries) {
    if (body.at(at) == QLatin1Char('\n')) ++at;
    if (std::optional<Json> object = JsonValues::parseObject(body.mid(at))) return object;
    at = body.indexOf(QStringLiteral("\n{"), at);
  }
  return std::nullopt;
}

QString IssuedDocumentReader::read(const Json& data, const QString& body, const QString& order, const ReplyScrub& scrub) {
  if (!data.is_object()) {
    if (std::optional<Json> behindPrefix = objectAfterPrefix(body)) return read(*behindPrefix, {}, order, scrub);
    return issuedIn(body, order);
  }
  const QSet<QString> named = numbersNamedIn(order);
  QStringList onCards;
  if (const Json* cards = JsonValues::arrayAt(data, "cards")) {
    try {
      for (const InsightCardModel& card : IxaAgentReply::readBackendCards(*cards, {}, scrub)) {
        const QString number = card.voucherData ? JsonValues::text(*card.voucherData, {"document_number"}).trimmed() : QString();
        if (!number.isEmpty()) onCards.append(number);
      }
    } catch (const std::exception&) {
      // Cards that cannot be read name no number.
    }
  }
  QString issued = firstNotNamed(onCards, named);
  for (const char* field : {"reply", "message", "error"}) {
    if (issued.isEmpty()) issued = firstNotNamed(issuedNumbersIn(JsonValues::text(data, {field})), named);
  }
  return issued;
}
