#include "core/typed_amount.h"

#include <cmath>
#include <vector>

#include "core/json.h"

namespace TypedAmount {
namespace {

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The straight and the typographic apostrophe are one mark.
constexpr QChar kApostrophe = u'\'';
bool isApostrophe(QChar c) { return c == kApostrophe || c == u'\u2019'; }

QString withoutCurrency(const QString& typed) {
  QString text = typed.trimmed();
  if (text.startsWith(QLatin1String("S/"), Qt::CaseInsensitive)) {
    text.remove(0, 2);
    if (text.startsWith(QLatin1Char('.'))) text.remove(0, 1);
  }
  return text.trimmed();
}

// "2 mil", "1,5 mil": the thousands said in words.
bool takeThousandWord(QString& text) {
  if (!text.endsWith(QLatin1String("mil"), Qt::CaseInsensitive)) return false;
  const QString number = text.chopped(3).trimmed();
  if (number.isEmpty() || !isAsciiDigit(number.back())) return false;
  text = number;
  return true;
}

// The digits between marks, and the mark after each run but the last (a blank stands for any run of
// white space).
struct Runs {
  std::vector<QString> digits;
  std::vector<QChar> marks;
};

std::optional<Runs> splitRuns(const QString& text) {
  Runs runs;
  runs.digits.emplace_back();
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (isAsciiDigit(c)) {
      runs.digits.back().append(c);
    } else if (c == u'.' || c == u',' || c.isSpace() || isApostrophe(c)) {
      if (c.isSpace()) {
        while (i + 1 < text.size() && text.at(i + 1).isSpace()) ++i;
      }
      runs.marks.push_back(c.isSpace() ? QChar(u' ') : isApostrophe(c) ? kApostrophe : c);
      runs.digits.emplace_back();
    } else {
      return std::nullopt;
    }
  }
  return runs;
}

}  // namespace

std::optional<double> read(const QString& typed) {
  QString text = withoutCurrency(typed);
  const bool thousands = takeThousandWord(text);
  QString sign;
  if (text.startsWith(u'-') || text.startsWith(u'+')) {
    sign = text.left(1);
    text.remove(0, 1);
  }
  const std::optional<Runs> runs = splitRuns(text);
  if (!runs) return std::nullopt;

  QString whole = runs->digits.front();
  QString fraction;
  std::optional<QChar> groupMark;
  bool belowApostrophes = false;
  bool decimalSeen = false;
  for (size_t i = 0; i < runs->marks.size(); ++i) {
    const QChar mark = runs->marks[i];
    const QString& next = runs->digits[i + 1];
    if (decimalSeen) return std::nullopt;
    const bool groups = next.size() == 3 && !whole.isEmpty() && whole != QLatin1String("0");
    if (mark == kApostrophe) {
      // An apostrophe only ever groups, and only above any other grouping mark.
      if (!groups || (groupMark && *groupMark != kApostrophe)) return std::nullopt;
      groupMark = mark;
      whole += next;
    } else if (groups && (!groupMark || *groupMark == mark || *groupMark == kApostrophe) && !belowApostrophes) {
      // Apostrophes above another mark are the old millions mark: that mark groups the thousands alone.
      belowApostrophes = groupMark == kApostrophe;
      groupMark = mark;
      whole += next;
    } else if (mark != u' ' && mark != groupMark) {
      decimalSeen = true;
      fraction = next;
    } else {
      return std::nullopt;
    }
  }
  if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
  if (thousands) {
    fraction = fraction.leftJustified(3, u'0');
    whole += fraction.left(3);
    fraction.remove(0, 3);
  }
  const std::optional<double> amount =
      JsonValues::parseDouble(sign + (whole.isEmpty() ? QStringLiteral("0") : whole) + u'.' + fraction);
  if (!amount || !std::isfinite(*amount)) return std::nullopt;
  return amount;
}

}  // namespace TypedAmount
