/*
 * Turns a printed amount into words without any floating-point step. soles() checks the shape of
 * the text, splits the whole part into millions, thousands and the rest, and has group() word each
 * part of up to three digits from the tables. joined() puts the parts together and drops empty
 * ones, and the cents are copied as digits.
 */
#include "services/export/amount_in_words.h"

#include <QStringList>

namespace AmountInWords {
namespace {

// Indexed by the number itself up to 29, because these are single words; from 30 on, group()
// builds tens " Y " units. Index 0 is empty so that a zero part adds no word.
const char* const kUnits[] = {"",           "UN",          "DOS",        "TRES",       "CUATRO",      "CINCO",
                              "SEIS",       "SIETE",       "OCHO",       "NUEVE",      "DIEZ",        "ONCE",
                              "DOCE",       "TRECE",       "CATORCE",    "QUINCE",     "DIECISEIS",   "DIECISIETE",
                              "DIECIOCHO",  "DIECINUEVE",  "VEINTE",     "VEINTIUN",   "VEINTIDOS",   "VEINTITRES",
                              "VEINTICUATRO", "VEINTICINCO", "VEINTISEIS", "VEINTISIETE", "VEINTIOCHO", "VEINTINUEVE"};
const char* const kTens[] = {"", "DIEZ", "VEINTE", "TREINTA", "CUARENTA", "CINCUENTA", "SESENTA", "SETENTA", "OCHENTA", "NOVENTA"};
const char* const kHundreds[] = {"",           "CIENTO",      "DOSCIENTOS", "TRESCIENTOS", "CUATROCIENTOS",
                                 "QUINIENTOS", "SEISCIENTOS", "SETECIENTOS", "OCHOCIENTOS", "NOVECIENTOS"};

QString joined(const QString& first, const QString& second) {
  if (first.isEmpty()) return second;
  if (second.isEmpty()) return first;
  return first + u' ' + second;
}

// 0 to 999; 0 gives the empty text.
QString group(qint64 n) {
  // Only the exact hundred is CIEN; 101 goes through the table and gives "CIENTO UN".
  if (n == 100) return QStringLiteral("CIEN");
  const qint64 rest = n % 100;
  QString words;
  if (rest >= 30) {
    words = QLatin1String(kTens[rest / 10]);
    if (rest % 10 != 0) words += QStringLiteral(" Y ") + QLatin1String(kUnits[rest % 10]);
  } else {
    words = QLatin1String(kUnits[rest]);
  }
  return joined(QLatin1String(kHundreds[n / 100]), words);
}

}  // namespace

std::optional<QString> soles(const QString& printed) {
  const bool negative = printed.startsWith(u'-');
  const QString figure = negative ? printed.mid(1) : printed;
  const qsizetype point = figure.indexOf(u'.');
  // A missing point gives -1 and fails the first test, as does a point with no digit before it.
  // Nine digits keep the millions within the 0 to 999 that group() can index, and the size test
  // demands exactly two digits after the point.
  if (point < 1 || point > 9 || figure.size() != point + 3) return std::nullopt;
  for (qsizetype i = 0; i < figure.size(); ++i) {
    if (i != point && (figure.at(i) < u'0' || figure.at(i) > u'9')) return std::nullopt;
  }
  const qint64 whole = figure.left(point).toLongLong();
  const QString cents = figure.right(2);

  const qint64 millions = whole / 1000000;
  const qint64 thousands = whole / 1000 % 1000;
  QString words;
  if (millions > 0) words = millions == 1 ? QStringLiteral("UN MILLON") : group(millions) + QStringLiteral(" MILLONES");
  // One thousand is plain "MIL", without "UN": 2001000.00 gives "DOS MILLONES MIL CON 00/100
  // SOLES".
  if (thousands > 0) words = joined(words, thousands == 1 ? QStringLiteral("MIL") : group(thousands) + QStringLiteral(" MIL"));
  words = joined(words, group(whole % 1000));
  // Reached when the whole part is 0, so 0.50 reads "CERO CON 50/100 SOLES".
  if (words.isEmpty()) words = QStringLiteral("CERO");
  return (negative ? QStringLiteral("MENOS ") : QString()) + words + QStringLiteral(" CON ") + cents + QStringLiteral("/100 SOLES");
}

}  // namespace AmountInWords
