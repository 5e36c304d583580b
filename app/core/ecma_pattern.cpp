/*
 * Rewrites an ECMAScript regular expression as PCRE2 source that QRegularExpression can compile.
 * Translator first counts the capture groups, then walks the pattern once, copying what both
 * dialects write alike and spelling out the rest. Characters, escapes and classes are read into
 * code points or a CharSet, widened by caseClosure when case is ignored, and written back by
 * codePointSource and setSource. Many malformed patterns are passed on in a form PCRE2 rejects, so
 * the error appears on the compiled expression.
 */
#include "core/ecma_pattern.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace EcmaPattern {
namespace {

constexpr char32_t kMaxCodePoint = 0x10FFFF;

// A set of code points as sorted, disjoint, non-adjacent closed ranges.
class CharSet {
 public:
  using Range = std::pair<char32_t, char32_t>;

  CharSet() = default;
  CharSet(std::initializer_list<Range> ranges) {
    for (const Range& r : ranges) add(r.first, r.second);
  }

  void add(char32_t lo, char32_t hi) {
    ranges_.emplace_back(lo, hi);
    normalize();
  }
  void add(const CharSet& other) { add(other.ranges_); }
  void add(const std::vector<Range>& ranges) {
    ranges_.insert(ranges_.end(), ranges.begin(), ranges.end());
    normalize();
  }
  // Collects the gaps between ranges, where next is the first code point not yet covered. The
  // digits 0x30-0x39 give 0-0x2F and 0x3A-0x10FFFF. This works only because the ranges are sorted
  // and disjoint.
  CharSet complement() const {
    CharSet result;
    char32_t next = 0;
    for (const Range& r : ranges_) {
      if (r.first > next) result.ranges_.emplace_back(next, r.first - 1);
      next = r.second + 1;
    }
    if (next <= kMaxCodePoint) result.ranges_.emplace_back(next, kMaxCodePoint);
    return result;
  }
  bool isSingle() const { return ranges_.size() == 1 && ranges_[0].first == ranges_[0].second; }
  const std::vector<Range>& ranges() const { return ranges_; }

 private:
  // Runs after each addition to restore the order that complement and isSingle rely on. The + 1
  // also joins neighbours: 0-4 and 5-9 become 0-9.
  void normalize() {
    std::sort(ranges_.begin(), ranges_.end());
    std::vector<Range> merged;
    for (const Range& r : ranges_) {
      if (!merged.empty() && r.first <= merged.back().second + 1)
        merged.back().second = std::max(merged.back().second, r.second);
      else
        merged.push_back(r);
    }
    ranges_ = std::move(merged);
  }

  std::vector<Range> ranges_;
};

bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
// Each half carries ten bits: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
char32_t combineSurrogates(char32_t high, char32_t low) { return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00); }

const CharSet& whiteSpace() {
  static const CharSet set{{0x09, 0x0D}, {0x20, 0x20},     {0xA0, 0xA0},     {0x1680, 0x1680}, {0x2000, 0x200A},
                           {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000}, {0xFEFF, 0xFEFF}};
  return set;
}
const CharSet& lineTerminators() {
  static const CharSet set{{0x0A, 0x0A}, {0x0D, 0x0D}, {0x2028, 0x2029}};
  return set;
}
const CharSet& digits() {
  static const CharSet set{{'0', '9'}};
  return set;
}
const CharSet& wordCharacters() {
  static const CharSet set{{'0', '9'}, {'A', 'Z'}, {'_', '_'}, {'a', 'z'}};
  return set;
}

// For each code unit, the next one in its ring of case-equivalent code units (itself when alone).
// ECMAScript without Unicode mode compares upper-case forms, except that a character whose upper
// case is several characters, or is ASCII while it is not, stays itself; with Unicode mode it
// compares simple case folds.
std::vector<char16_t> buildCaseRings(bool unicode) {
  std::vector<char16_t> canonical(0x10000);
  for (char32_t c = 0; c < 0x10000; ++c) {
    canonical[c] = char16_t(c);
    if (isSurrogate(c)) continue;
    if (unicode) {
      const char32_t folded = QChar::toCaseFolded(c);
      // The table holds 16-bit units, so a fold outside that range is not stored.
      if (folded < 0x10000) canonical[c] = char16_t(folded);
      continue;
    }
    const QString upper = QString(QChar(char16_t(c))).toUpper();
    // "ß" becomes "SS" in upper case, two characters, and so stays itself.
    if (upper.size() != 1) continue;
    const char16_t u = upper.at(0).unicode();
    // The long s, U+017F, has the upper case "S" and stays apart from it here, while with Unicode
    // mode it folds to "s" and joins that ring.
    if (c >= 128 && u < 128) continue;
    canonical[c] = u;
  }
  std::vector<std::vector<char16_t>> members(0x10000);
  for (char32_t c = 0; c < 0x10000; ++c) members[canonical[c]].push_back(char16_t(c));
  std::vector<char16_t> next(0x10000);
  // Links the characters that share a canonical form into a cycle. In Unicode mode "K", "k" and
  // the Kelvin sign U+212A form one ring of three, and a character alone points to itself.
  for (const auto& ring : members)
    for (size_t k = 0; k < ring.size(); ++k) next[ring[k]] = ring[(k + 1) % ring.size()];
  return next;
}

// Each table is built on first use and then kept, so patterns that respect case never pay for
// either.
const std::vector<char16_t>& caseRings(bool unicode) {
  if (unicode) {
    static const std::vector<char16_t> folded = buildCaseRings(true);
    return folded;
  }
  static const std::vector<char16_t> plain = buildCaseRings(false);
  return plain;
}

// Walks only the rings of the set's own code points, so a single letter costs its ring, not the plane.
CharSet caseClosure(const CharSet& set, bool unicode) {
  const std::vector<char16_t>& next = caseRings(unicode);
  // Gathered first and added in one go, because every add sorts the whole set again.
  std::vector<CharSet::Range> added;
  for (const CharSet::Range& r : set.ranges()) {
    // The upper bound keeps c inside the 65,536 entries of the ring table.
    for (char32_t c = r.first; c <= std::min<char32_t>(r.second, 0xFFFF); ++c) {
      // Follows the ring until it comes back to c, so a character without partners adds nothing.
      for (char16_t d = next[c]; d != c; d = next[d]) added.emplace_back(d, d);
    }
  }
  CharSet closed = set;
  closed.add(added);
  return closed;
}

// Anything but an ASCII letter or digit is written in hexadecimal, so no character can act as an
// operator in the result: "." becomes \x{2e} and "-" becomes \x{2d}, even inside a class.
QString codePointSource(char32_t c) {
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return QString(QChar(char16_t(c)));
  return QStringLiteral("\\x{") + QString::number(uint(c), 16) + QLatin1Char('}');
}

// A class in PCRE2 syntax; PCRE2 refuses surrogate code points, so those are left out.
QString setSource(const CharSet& set) {
  QString body;
  for (const CharSet::Range& r : set.ranges()) {
    // Cuts each range around the surrogates: 0-0x10FFFF becomes 0-0xD7FF and 0xE000-0x10FFFF. For
    // a range on one side only, the other part has lo above hi and is skipped.
    const std::pair<char32_t, char32_t> parts[] = {{r.first, std::min<char32_t>(r.second, 0xD7FF)},
                                                   {std::max<char32_t>(r.first, 0xE000), r.second}};
    for (const auto& [lo, hi] : parts) {
      if (lo > hi) continue;
      body += codePointSource(lo);
      if (hi > lo) body += QLatin1Char('-') + codePointSource(hi);
    }
  }
  // An empty class cannot be written as [], since PCRE2 reads that bracket as a member; an empty
  // negative lookahead never matches, which means the same.
  if (body.isEmpty()) return QStringLiteral("(?!)");
  return QLatin1Char('[') + body + QLatin1Char(']');
}

// Gives -1 for a non-digit, including the null QChar that peek returns past the end, so callers
// need no separate length check.
int hexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Holds the position i_ and the output out_ that all the reading methods advance together. The
// pattern is kept by reference and must outlive the object.
class Translator {
 public:
  Translator(const QString& pattern, Flags flags)
      : p_(pattern), unicode_(flags.testFlag(Flag::Unicode)), ignoreCase_(flags.testFlag(Flag::IgnoreCase)),
        multiline_(flags.testFlag(Flag::Multiline)), dotAll_(flags.testFlag(Flag::DotAll)) {
    // The total must be known before translation starts, because a reference such as \2 may stand
    // before the group it names.
    countGroups();
  }

  QString run() {
    while (i_ < p_.size()) step();
    return out_;
  }

 private:
  // One class escape or one code point read inside a class.
  struct ClassAtom {
    bool isSet = false;
    char32_t codePoint = 0;
    CharSet set;
  };

  QChar peek(qsizetype offset = 0) const { return i_ + offset < p_.size() ? p_.at(i_ + offset) : QChar(); }
  bool has(qsizetype offset = 0) const { return i_ + offset < p_.size(); }

  // Skips escaped characters and class contents, so the parentheses in \( and [(] are not counted.
  // Named groups count as captures, while lookbehinds, which also begin with (?<, do not.
  void countGroups() {
    bool inClass = false;
    for (qsizetype k = 0; k < p_.size(); ++k) {
      const QChar c = p_.at(k);
      if (c == u'\\') {
        ++k;
      } else if (inClass) {
        if (c == u']') inClass = false;
      } else if (c == u'[') {
        inClass = true;
        if (k + 1 < p_.size() && p_.at(k + 1) == u'^') ++k;
        // In ECMAScript [] and [^] are complete classes, so the bracket closes at once;
        // characterClass reads them the same way.
        if (k + 1 < p_.size() && p_.at(k + 1) == u']') {
          ++k;
          inClass = false;
        }
      } else if (c == u'(') {
        const QStringView rest = QStringView(p_).mid(k + 1);
        if (!rest.startsWith(u'?')) {
          ++captures_;
        } else if (rest.startsWith(u"?<") && !rest.startsWith(u"?<=") && !rest.startsWith(u"?<!")) {
          ++captures_;
          namedGroups_ = true;
        }
      }
    }
  }

  void step() {
    const QChar c = p_.at(i_);
    switch (c.unicode()) {
      case '\\':
        escape();
        return;
      case '[':
        ++i_;
        characterClass();
        return;
      case '.':
        ++i_;
        out_ += setSource(dotAll_ ? CharSet{{0, kMaxCodePoint}} : lineTerminators().complement());
        return;
      case '^':
        ++i_;
        // The double negative says that no character other than a line terminator stands before
        // this place. It therefore holds at the start of the text, where there is no character,
        // and after each of the four terminators.
        out_ += multiline_ ? QStringLiteral("(?<![^\\n\\r\\x{2028}\\x{2029}])") : QStringLiteral("^");
        return;
      case '$':
        ++i_;
        // In PCRE2 a plain $ also matches before a final newline, whereas \z matches only at the
        // very end.
        out_ += multiline_ ? QStringLiteral("(?![^\\n\\r\\x{2028}\\x{2029}])") : QStringLiteral("\\z");
        return;
      case '(':
        groupOpening();
        return;
      case ')':
      case '|':
      case '*':
      case '+':
      case '?':
        out_ += c;
        ++i_;
        return;
      case '{':
        // "{2,5}" is copied as a quantifier, but "{,5}" has no leading digit, gives 0 and falls
        // through to a literal brace, which is written in hexadecimal.
        if (const qsizetype length = quantifierLength(); length > 0) {
          out_ += p_.mid(i_, length);
          i_ += length;
          return;
        }
        break;
      default:
        break;
    }
    literal(codePointAt());
  }

  // Length of a `{n}`, `{n,}` or `{n,m}` quantifier at the current position, or 0 when the brace
  // is a literal character (as it is outside Unicode mode).
  qsizetype quantifierLength() const {
    qsizetype k = 1;
    const auto digitsFrom = [&] {
      const qsizetype start = k;
      while (has(k) && isDigit(peek(k))) ++k;
      return k > start;
    };
    if (!digitsFrom()) return 0;
    if (peek(k) == u',') {
      ++k;
      digitsFrom();
    }
    return peek(k) == u'}' ? k + 1 : 0;
  }

  // Copies only the opening; the contents and the closing parenthesis go through step like the
  // rest of the pattern. A named group is copied up to its ">" so that the name is not translated
  // as literals.
  void groupOpening() {
    const QStringView rest = QStringView(p_).mid(i_);
    qsizetype length = 1;
    if (rest.startsWith(u"(?:") || rest.startsWith(u"(?=") || rest.startsWith(u"(?!")) {
      length = 3;
    } else if (rest.startsWith(u"(?<=") || rest.startsWith(u"(?<!")) {
      length = 4;
    } else if (rest.startsWith(u"(?<")) {
      const qsizetype close = rest.indexOf(u'>');
      length = close > 0 ? close + 1 : 2;
    } else if (rest.startsWith(u"(?")) {
      length = 2;  // not ECMAScript; PCRE2 reports it or reads it as written
    }
    out_ += rest.left(length);
    i_ += length;
  }

  // The code point of the character at the current position; a surrogate pair is one.
  char32_t codePointAt() {
    const char32_t c = p_.at(i_++).unicode();
    if (isHighSurrogate(c) && has() && isLowSurrogate(peek().unicode())) return combineSurrogates(c, p_.at(i_++).unicode());
    return c;
  }

  void literal(char32_t c) {
    if (isSurrogate(c)) {
      out_ += QStringLiteral("(?!)");  // half a pair can never be matched in UTF-16 text
      return;
    }
    if (!ignoreCase_) {
      out_ += codePointSource(c);
      return;
    }
    const CharSet closed = caseClosure(CharSet{{c, c}}, unicode_);
    // Ignoring case, "a" becomes [Aa], while "5" has no partner and stays a plain character.
    out_ += closed.isSingle() ? codePointSource(c) : setSource(closed);
  }

  void emitSet(const CharSet& set) { out_ += setSource(ignoreCase_ ? caseClosure(set, unicode_) : set); }

  // Outside a class; the current position is at the backslash.
  void escape() {
    if (!has(1)) {
      out_ += QStringLiteral("\\");  // a trailing backslash is an error in both dialects
      ++i_;
      return;
    }
    const QChar e = peek(1);
    // Class escapes come first; what the cases below do not consume is read as a single character.
    if (const std::optional<CharSet> set = classEscape(e)) {
      i_ += 2;
      emitSet(*set);
      return;
    }
    switch (e.unicode()) {
      case 'b':
      case 'B':
        out_ += QLatin1Char('\\') + e;
        i_ += 2;
        return;
      case 'k':
        // Without a named group in the pattern, \k is just the letter "k", as \p is the letter "p"
        // outside Unicode mode.
        if (namedGroups_ && peek(2) == u'<' && copyThrough(u'>')) return;
        break;
      case 'p':
      case 'P':
        if (unicode_ && peek(2) == u'{' && copyThrough(u'}')) return;
        break;
      default:
        if (e >= u'1' && e <= u'9') {
          if (backReference()) return;
        }
        break;
    }
    // characterEscape expects the position after the backslash.
    ++i_;
    literal(characterEscape());
  }

  // Copies an escape that both dialects write alike, up to its closing character.
  bool copyThrough(QChar close) {
    // When the closing character is missing nothing is consumed, so the caller can still read the
    // escape as a literal.
    const qsizetype end = p_.indexOf(close, i_);
    if (end < 0) return false;
    out_ += p_.mid(i_, end - i_ + 1);
    i_ = end + 1;
    return true;
  }

  // `\N` refers to a group when the pattern has that many; otherwise it is an octal escape.
  bool backReference() {
    qsizetype k = 1;
    int number = 0;
    while (has(k) && isDigit(peek(k)) && number <= captures_) number = number * 10 + (peek(k++).unicode() - '0');
    if (number < 1 || number > captures_) return false;
    out_ += QStringLiteral("(?:\\g{") + QString::number(number) + QStringLiteral("})");
    i_ += k;
    return true;
  }

  // The set of \d \D \w \W \s or \S; nothing for any other escape letter.
  std::optional<CharSet> classEscape(QChar e) const {
    switch (e.unicode()) {
      case 'd': return digits();
      case 'D': return digits().complement();
      case 'w': return wordCharacters();
      case 'W': return wordCharacters().complement();
      case 's': return whiteSpace();
      case 'S': return whiteSpace().complement();
      default: return std::nullopt;
    }
  }

  // The character an escape stands for; the current position is just after the backslash.
  char32_t characterEscape() {
    const QChar e = p_.at(i_);
    switch (e.unicode()) {
      case 't': ++i_; return 0x09;
      case 'n': ++i_; return 0x0A;
      case 'v': ++i_; return 0x0B;
      case 'f': ++i_; return 0x0C;
      case 'r': ++i_; return 0x0D;
      case 'c':
        if (isAsciiLetter(peek(1))) {
          i_ += 2;
          // The low five bits name the control character: "J" is 74 and "j" is 106, and both leave
          // 10, a line feed.
          return p_.at(i_ - 1).unicode() % 32;
        }
        return u'\\';  // the backslash stands for itself and "c" is read next
      case 'x':
        // \x41 gives 4 * 16 + 1 = 65, "A"; without two hexadecimal digits the escape is the letter
        // "x" and what follows is read on its own.
        if (hexValue(peek(1)) >= 0 && hexValue(peek(2)) >= 0) {
          i_ += 3;
          return char32_t(hexValue(p_.at(i_ - 2)) * 16 + hexValue(p_.at(i_ - 1)));
        }
        ++i_;
        return u'x';
      case 'u':
        return unicodeEscape();
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
        return octalEscape();
      default:
        // Any other escaped character stands for itself, so \. gives a dot that literal then
        // writes in hexadecimal.
        return codePointAt();
    }
  }

  char32_t unicodeEscape() {
    if (unicode_ && peek(1) == u'{') {
      qsizetype k = 2;
      char32_t value = 0;
      while (has(k) && hexValue(peek(k)) >= 0 && value <= kMaxCodePoint) value = value * 16 + hexValue(peek(k++));
      // Requires at least one digit, a closing brace and a value within Unicode. Otherwise the
      // position is unchanged and the four-digit form below is tried, which fails at the brace and
      // yields the letter "u".
      if (k > 2 && peek(k) == u'}' && value <= kMaxCodePoint) {
        i_ += k + 1;
        return value;
      }
    }
    const auto fourHex = [&](qsizetype at) -> int {
      int value = 0;
      for (qsizetype k = at; k < at + 4; ++k) {
        const int digit = hexValue(peek(k));
        if (digit < 0) return -1;
        value = value * 16 + digit;
      }
      return value;
    };
    const int value = fourHex(1);
    if (value < 0) {
      ++i_;
      return u'u';
    }
    i_ += 5;
    if (isHighSurrogate(char32_t(value)) && peek() == u'\\' && peek(1) == u'u') {
      const int low = fourHex(2);
      if (low >= 0 && isLowSurrogate(char32_t(low))) {
        i_ += 6;
        return combineSurrogates(char32_t(value), char32_t(low));
      }
    }
    return char32_t(value);
  }

  // Legacy octal: up to three digits, at most 0377; `\0` alone is NUL.
  char32_t octalEscape() {
    char32_t value = 0;
    qsizetype k = 0;
    // \400 would be 256, above 0377, so only \40 is taken, a space, and the "0" is read next as a
    // literal.
    while (k < 3 && has(k) && peek(k) >= u'0' && peek(k) <= u'7' && value * 8 + (peek(k).unicode() - '0') <= 0377)
      value = value * 8 + (peek(k++).unicode() - '0');
    i_ += k;
    return value;
  }

  ClassAtom classAtom() {
    ClassAtom atom;
    // A backslash that ends the pattern is taken as a character here; characterClass then finds no
    // closing bracket and reports the class as unterminated.
    if (peek() != u'\\' || !has(1)) {
      atom.codePoint = codePointAt();
      return atom;
    }
    const QChar e = peek(1);
    i_ += 1;
    if (const std::optional<CharSet> set = classEscape(e)) {
      ++i_;
      atom.isSet = true;
      atom.set = *set;
      return atom;
    }
    switch (e.unicode()) {
      // Inside a class \b is a backspace, not the word boundary that escape writes outside one.
      case 'b':
        ++i_;
        atom.codePoint = 0x08;
        return atom;
      case '-':
        ++i_;
        atom.codePoint = u'-';
        return atom;
      default:
        atom.codePoint = characterEscape();
        return atom;
    }
  }

  static void addAtom(CharSet& set, const ClassAtom& atom) {
    if (atom.isSet)
      set.add(atom.set);
    else
      set.add(atom.codePoint, atom.codePoint);
  }

  // The current position is just after the opening bracket.
  void characterClass() {
    const bool negated = peek() == u'^';
    if (negated) ++i_;
    CharSet set;
    while (true) {
      if (!has()) {
        out_ += QStringLiteral("[");  // unterminated: let PCRE2 report it
        return;
      }
      // Tested before anything is read, so [] leaves the set empty and [^] becomes its complement,
      // every code point.
      if (peek() == u']') {
        ++i_;
        break;
      }
      const ClassAtom first = classAtom();
      // A hyphen just before the closing bracket is a member, not a range: [a-] holds "a" and "-".
      if (peek() == u'-' && has(1) && peek(1) != u']') {
        ++i_;
        const ClassAtom last = classAtom();
        if (!first.isSet && !last.isSet) {
          if (first.codePoint > last.codePoint) {
            out_ += QStringLiteral("[z-a]");  // out of order in both dialects: PCRE2 reports it
            return;
          }
          set.add(first.codePoint, last.codePoint);
        } else {
          // A set cannot bound a range, so [\d-x] means the digits, the hyphen and "x".
          addAtom(set, first);
          set.add(u'-', u'-');
          addAtom(set, last);
        }
        continue;
      }
      addAtom(set, first);
    }
    // Case partners must be added before the complement is taken. Ignoring case, [^a] has to
    // exclude "A" as well; in the other order the complement would contain "A", whose ring would
    // bring "a" back in.
    if (ignoreCase_) set = caseClosure(set, unicode_);
    out_ += setSource(negated ? set.complement() : set);
  }

  const QString& p_;
  const bool unicode_;
  const bool ignoreCase_;
  const bool multiline_;
  const bool dotAll_;
  // The index of the next unread UTF-16 unit; the methods that consume input move it past what
  // they read.
  qsizetype i_ = 0;
  int captures_ = 0;
  bool namedGroups_ = false;
  QString out_;
};

}  // namespace

QString translate(const QString& pattern, Flags flags) { return Translator(pattern, flags).run(); }

QRegularExpression compile(const QString& pattern, Flags flags) {
  // No pattern options are passed, since case sets, line anchors and the dot are already spelled
  // out in the translated text. A malformed pattern gives an expression whose isValid() is false.
  return QRegularExpression(translate(pattern, flags));
}

}  // namespace EcmaPattern
