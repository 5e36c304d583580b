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

struct Text {
  QString text;
  // Where each character starts, and the text's end.
  QList<qsizetype> edges;
};

// Characters one after another, with blanks between some of them when `blanks`.
inline rc::Gen<Text> text(bool blanks) {
  return rc::gen::map(rc::gen::container<std::vector<std::pair<int, bool>>>(
                          rc::gen::pair(rc::gen::inRange(0, int(characters().size())), rc::gen::arbitrary<bool>())),
                      [blanks](const std::vector<std::pair<int, bool>>& picks) {
                        Text made{QString(), {0}};
                        for (const auto& [character, blank] : picks) {
                          made.text += characters().at(size_t(character));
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
