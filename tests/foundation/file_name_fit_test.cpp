// File names cut to what file systems take, whatever characters they hold.
#include "platform/file_name_fit.h"

#include <QString>
#include <QTextBoundaryFinder>
#include <array>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

namespace {

// Pieces of one to four bytes in UTF-8, a pair of UTF-16 units, letters under marks and emoji
// sequences that are one character on screen.
const std::array<QString, 9> kPieces = {
    QStringLiteral("a"),  QStringLiteral("ñ"),       QStringLiteral("報"), QStringLiteral("😀"), QStringLiteral("e\u0301"),
    QStringLiteral(" "),  QStringLiteral("👩‍👩‍👧"), QStringLiteral("."),  QStringLiteral("🇵🇪"),
};

rc::Gen<QString> names() {
  return rc::gen::map(rc::gen::container<std::vector<int>>(rc::gen::inRange(0, int(kPieces.size()))),
                      [](const std::vector<int>& picks) {
                        QString text;
                        for (const int pick : picks) text += kPieces.at(size_t(pick));
                        return text;
                      });
}

bool isCharacterBoundary(const QString& text, qsizetype at) {
  if (at == 0 || at == text.size()) return true;
  QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
  characters.setPosition(at);
  return characters.isAtBoundary();
}

}  // namespace

// Inside its box, its ending kept, its stem cut only between characters and only as far as needed.
RC_GTEST_PROP(FileNameFit, FitsKeepsTheEndingAndCutsWholeCharacters, ()) {
  const QString stem = *names();
  const QString ending = *rc::gen::element(QStringLiteral(".pdf"), QStringLiteral("_20250307_091502.xlsx"),
                                           QStringLiteral(" (12).pdf"), QStringLiteral("-Linux-Setup.sh"));
  const QString name = FileNameFit::fitted(stem, ending);
  RC_ASSERT(name.toUtf8().size() <= FileNameFit::kMaxBytes);
  RC_ASSERT(name.endsWith(ending));
  const QString kept = name.chopped(ending.size());
  RC_ASSERT(stem.left(kept.size()) == kept);
  RC_ASSERT(isCharacterBoundary(stem, kept.size()));
  if (kept.size() < stem.size()) {
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, stem);
    characters.setPosition(kept.size());
    const qsizetype next = characters.toNextBoundary();
    RC_ASSERT((stem.left(next) + ending).toUtf8().size() > FileNameFit::kMaxBytes);
  }
}

TEST(FileNameFit, AWholeNameKeepsItsExtensionOnlyWhenItIsOne) {
  const QString longStem(300, u'a');
  EXPECT_EQ(FileNameFit::fitted(QStringLiteral("Ventas.pdf")), QStringLiteral("Ventas.pdf"));
  EXPECT_EQ(FileNameFit::fitted(longStem + QStringLiteral(".pdf")), QString(FileNameFit::kMaxBytes - 4, u'a') + QStringLiteral(".pdf"));
  // A point in a sentence starts no extension: the name is cut from its end.
  const QString sentence = QStringLiteral("v1.") + longStem;
  EXPECT_EQ(FileNameFit::fitted(sentence), sentence.left(FileNameFit::kMaxBytes));
}
