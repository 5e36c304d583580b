#pragma once
// Text made of characters a reader sees as one each: letters, a letter under its accents, emoji
// with a skin tone, families and couples joined by ZWJ, flags, a keycap, a subdivision's flag. The
// places between two of them are the only places a cut may fall.
#include <QList>
#include <QString>
#include <rapidcheck.h>
#include <vector>

namespace WholeCharacters {

inline const std::vector<QString>& characters() {
  static const std::vector<QString> all = {
      QStringLiteral("a"),  QStringLiteral("Ñ"),  QStringLiteral("e\u0301"), QStringLiteral("a\u0301\u0323"),
      QStringLiteral("😀"), QStringLiteral("👍🏽"), QStringLiteral("👨‍👩‍👧"),     QStringLiteral("👩‍❤️‍💋‍👨"),
      QStringLiteral("👨🏻‍👩🏻‍👦🏻‍👦🏻"),   QStringLiteral("🇵🇪"), QStringLiteral("1️⃣"),     QStringLiteral("❤️"),
      QStringLiteral("🏴󠁧󠁢󠁳󠁣󠁴󠁿"), QStringLiteral("🧾")};
  return all;
}

// Accented letters typed as the letter and its accent, as some keyboards and pastes give them; a
// narrow letter under its accent too.
inline const std::vector<QString>& decomposed() {
  static const std::vector<QString> all = {QStringLiteral("i\u0301"), QStringLiteral("e\u0301"), QStringLiteral("n\u0303"),
                                           QStringLiteral("u\u0308"), QStringLiteral("I\u0301"), QStringLiteral("a\u0301\u0323")};
  return all;
}

struct Text {
  QString text;
  // Where each character starts, and the text's end.
  QList<qsizetype> edges;
};

// Characters of `from` (one of the lists above, kept by reference) one after another, with blanks
// between some of them when `blanks`.
inline rc::Gen<Text> text(bool blanks, const std::vector<QString>& from = characters()) {
  return rc::gen::map(rc::gen::container<std::vector<std::pair<int, bool>>>(
                          rc::gen::pair(rc::gen::inRange(0, int(from.size())), rc::gen::arbitrary<bool>())),
                      [blanks, &from](const std::vector<std::pair<int, bool>>& picks) {
                        Text made{QString(), {0}};
                        for (const auto& [character, blank] : picks) {
                          made.text += from.at(size_t(character));
                          made.edges.append(made.text.size());
                          if (blanks && blank) {
                            made.text += QLatin1Char(' ');
                            made.edges.append(made.text.size());
                          }
                        }
                        return made;
                      });
}

}  // namespace WholeCharacters
