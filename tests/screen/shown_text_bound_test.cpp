// Views that show outside text hand layout only what their lines and width can show, counting a
// colour emoji by the width it draws with: a run of emoji, a long word, marks, right-to-left text.
#include "core/text_bound.h"
#include "support/whole_characters.h"
#include "theme/ixa_theme.h"
#include "widgets/chat/card_data_table.h"
#include "widgets/chat/ixa_rich_text.h"
#include "widgets/chat/table_insight_card.h"
#include "widgets/common/elided_lines.h"
#include "widgets/common/ixa_elided_label.h"
#include "widgets/common/ixa_shell_style.h"
#include "widgets/common/text_box.h"
#include "widgets/common/word_breaking_label.h"
#include "widgets/export/elided_label.h"
#include "widgets/panel/answer_text.h"
#include "widgets/panel/panel_sections.h"
#include "widgets/panel/panel_widgets.h"
#include "widgets/team/team_notice_bar.h"
#include "widgets/team/team_palette.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

namespace {

// Emoji as a reply or a teammate writes them, and the pieces of other hostile text.
const std::vector<QString> kEmoji = {QStringLiteral("😀"), QStringLiteral("👍🏽"), QStringLiteral("👨‍👩‍👧"),
                                     QStringLiteral("🇵🇪"), QStringLiteral("❤️"), QStringLiteral("🧾")};
const std::vector<QString> kOthers = {QStringLiteral("x"), QStringLiteral(" "), QStringLiteral("Ñ"), QStringLiteral("\n"),
                                      QStringLiteral("a\u0301\u0323"), QStringLiteral("\u0645\u0631\u062D\u0628\u0627"),
                                      QStringLiteral("S/ 1,250.00")};

// Code points drawn as colour pictures, by this test's own reading (the generated ones only).
bool isPicture(char32_t c) { return c >= 0x1F000 || c == 0x2764 || c == 0xFE0F; }

qsizetype pictures(const QString& text) {
  qsizetype count = 0;
  for (const char32_t c : text.toUcs4()) count += isPicture(c);
  return count;
}

// Pictures drawn: the characters a reader sees as one that hold a picture (a family, a flag, a
// skin tone: one each).
qsizetype drawnPictures(const QString& text) {
  qsizetype count = 0;
  QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype start = 0, end = 0; (end = characters.toNextBoundary()) > 0; start = end) count += pictures(text.sliced(start, end - start)) > 0;
  return count;
}

// Combining marks drawn on the letter before them, the first few of each letter: they take no
// width of their own.
qsizetype marksOnLetters(const QString& text) {
  qsizetype count = 0;
  int inRow = 0;
  bool afterLetter = false;
  for (const char32_t c : text.toUcs4()) {
    inRow = QChar::combiningClass(c) > 0 ? inRow + 1 : 0;
    if (inRow == 0) afterLetter = true;
    count += afterLetter && inRow > 0 && inRow <= TextBound::kMarksOnLetter;
  }
  return count;
}

double room(const TextBound::Box& box) { return box.width * box.lines; }

// Whether `box` lays out no more than `shown`, the ellipsis a cut adds aside: its other code points
// fill at most its lines at the narrowest width, besides a joiner drawn inside each picture, and its
// pictures are no more than the box shapes; or `shown` is the one character `text` starts with, which
// is never cut however much it costs (nor longer than TextBound::kLongestCharacter units).
::testing::AssertionResult holds(const TextBound::Box& box, QString shown, const QString& text = {}) {
  if (shown.endsWith(QChar(0x2026))) shown.chop(1);
  QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text.left(TextBound::kLongestCharacter + 2));
  if (!text.isEmpty() && shown.size() <= std::min<qsizetype>(characters.toNextBoundary(), TextBound::kLongestCharacter))
    return ::testing::AssertionSuccess();
  const qsizetype drawn = pictures(shown);
  const qsizetype others = shown.toUcs4().size() - drawn - marksOnLetters(shown);
  if (double(others - drawn) * box.narrowest > room(box) || drawnPictures(shown) > box.pictures)
    return ::testing::AssertionFailure() << others << " code points and " << drawn << " pictures laid out where the box holds "
                                         << room(box) / box.narrowest << " and " << box.pictures;
  return ::testing::AssertionSuccess();
}

// Runs of emoji, long words, marks, right-to-left words and their mixtures.
rc::Gen<QString> hostileText() {
  return rc::gen::map(rc::gen::container<std::vector<std::tuple<bool, int, int>>>(
                          rc::gen::tuple(rc::gen::arbitrary<bool>(), rc::gen::inRange(0, 7), rc::gen::inRange(1, 3000))),
                      [](const std::vector<std::tuple<bool, int, int>>& runs) {
                        QString text;
                        for (const auto& [emoji, piece, count] : runs)
                          text += (emoji ? kEmoji.at(size_t(piece) % kEmoji.size()) : kOthers.at(size_t(piece))).repeated(count);
                        return text;
                      });
}

const QFont& bodyFont() {
  static const QFont font = IxaTheme::font(13, 400);
  return font;
}

// The layout passes the text documents under `view` go through while `step` runs: a pass shapes
// every glyph of its text again, hundreds of times a letter's work for a colour emoji.
template <typename Step>
int layoutPasses(QWidget& view, Step step) {
  int passes = 0;
  // Scoped to the step: the view outlives the counter.
  QObject counting;
  for (QTextDocument* document : view.findChildren<QTextDocument*>())
    QObject::connect(document->documentLayout(), &QAbstractTextDocumentLayout::update, &counting, [&passes] { ++passes; });
  step();
  return passes;
}

// `view` in a column `width` pixels wide, asked its hints as layouts ask them, and drawn.
void placedAndDrawn(QWidget* view, int width) {
  QWidget column;
  auto* layout = new QVBoxLayout(&column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view);
  for (int i = 0; i < 3; ++i) {
    column.sizeHint();
    column.minimumSizeHint();
    view->heightForWidth(width / 2);
    view->heightForWidth(width);
  }
  column.resize(width, column.heightForWidth(width));
  column.grab();
  layout->removeWidget(view);
  view->setParent(nullptr);
}

// What `view`'s documents lay out, one after another.
QString laidOutText(QWidget& view) {
  QString text;
  for (QTextDocument* document : view.findChildren<QTextDocument*>()) text += document->toPlainText();
  return text;
}

}  // namespace

RC_GTEST_PROP(ShownTextBound, EveryViewLaysOutOnlyWhatItsLinesAndWidthHold, ()) {
  const QString text = *hostileText();
  const int width = *rc::gen::inRange(40, 900);
  const int lines = *rc::gen::inRange(1, 4);

  const TextBound::Box linesBox = TextBox::of(bodyFont(), width, lines);
  RC_ASSERT(holds(linesBox, ElidedLines::of(text, bodyFont(), width, lines).join(QString()), text));

  IxaElidedLabel line(text);
  line.setFont(bodyFont());
  const TextBound::Box screenLine = TextBox::of(bodyFont(), TextBox::screenWidth(), 1);
  RC_ASSERT(holds(screenLine, line.shownText(), text));

  // The sheets' one-line captions, and the tip that shows more of them.
  ElidedLabel caption(text);
  caption.setFont(bodyFont());
  RC_ASSERT(holds(screenLine, caption.shownText(), text));
  const TextBound::Box tip = TextBox::of(QToolTip::font(), TextBox::screenWidth(), TextBox::kWrappedLines);
  RC_ASSERT(holds(tip, caption.toolTip(), text));

  for (const bool wrap : {false, true}) {
    std::unique_ptr<QLabel> team(TeamUi::label(text, Qt::black, 13, 400, wrap));
    const TextBound::Box box = TextBox::of(team->font(), TextBox::screenWidth(), wrap ? TextBox::kWrappedLines : 1);
    RC_ASSERT(holds(box, team->text(), text));
  }
  std::unique_ptr<QLabel> plain(IxaShellStyle::plainLabel(text, bodyFont(), Qt::black));
  const TextBound::Box wrapped = TextBox::of(bodyFont(), TextBox::screenWidth(), TextBox::kWrappedLines);
  RC_ASSERT(holds(wrapped, plain->text(), text));

  IxaRichText reply(text, IxaTextStyle{bodyFont(), Qt::black});
  QString laidOut;
  for (const IxaTextRun& run : reply.runs()) laidOut += run.text;
  const TextBound::Box step = TextBox::of(bodyFont(), TextBox::screenWidth(), IxaRichText::kShownLines);
  RC_ASSERT(holds(step, laidOut.left(reply.shownLength()), text));

  // A form line and the panel's answer lay out a start of the text, as much as their lines hold.
  WordBreakingLabel formLine(text);
  formLine.setFont(bodyFont());
  formLine.setWordWrap(true);
  formLine.heightForWidth(width);
  const QString formShown = laidOutText(formLine);
  RC_ASSERT(holds(wrapped, formShown, text));
  QString formStart = formShown;
  if (formStart.endsWith(QChar(0x2026))) formStart.chop(1);
  RC_ASSERT(TextBound::MarkRuns().bounded(text).left(formStart.size()) == formStart);

  std::unique_ptr<QWidget> answer(PanelSections::formattedAnswerText(text, false));
  answer->heightForWidth(width);
  const TextBound::Box answerBox = TextBox::of(panelFont(12.2, 500), TextBox::screenWidth(), AnswerText::kShownLines);
  const QString answerShown = laidOutText(*answer);
  RC_ASSERT(holds(answerBox, answerShown, text));
  // Rich text folds its blanks and line breaks, so the start is compared word by word.
  const QString answerStart = answerShown.simplified();
  RC_ASSERT(TextBound::MarkRuns().bounded(text).simplified().left(answerStart.size()) == answerStart);
}

// Lines cut to their width (a panel's title among them) end between two characters a reader sees
// as one: a family is never shown as its members, nor a flag as its letters. A cut line holds every
// character its width has room for as drawn, a family as the one picture it draws and a letter typed
// with its accents as separate marks as the one letter it draws, unless the lines already shape as
// many pictures as their work allows.
RC_GTEST_PROP(ShownTextBound, ACutLineEndsBetweenCharactersAndHoldsWhatFits, ()) {
  const WholeCharacters::Text made =
      *rc::gen::oneOf(WholeCharacters::text(false), WholeCharacters::text(false, WholeCharacters::decomposed()));
  const int width = *rc::gen::inRange(20, 600);
  const int lines = *rc::gen::inRange(1, 3);
  const QStringList shown = ElidedLines::of(made.text, bodyFont(), width, lines);
  qsizetype at = 0;
  for (const QString& line : shown) {
    const QString start = line.endsWith(QChar(0x2026)) ? line.chopped(1) : line;
    if (made.text.mid(at, start.size()) != start)
      RC_FAIL(("\"" + line + "\" is no start of \"" + made.text.sliced(at) + "\"").toStdString());
    at += start.size();
    RC_ASSERT(made.edges.contains(at));
  }
  if (shown.size() < lines || at == made.text.size()) return;
  // The character after the cut would not fit beside the last line's start and its "…".
  const qsizetype next = made.edges.at(made.edges.indexOf(at) + 1);
  const QString last = shown.back().endsWith(QChar(0x2026)) ? shown.back().chopped(1) : shown.back();
  const QString tried = last + made.text.sliced(at, next - at) + QChar(0x2026);
  if (drawnPictures(made.text.first(next)) > lines * TextBound::kPicturesInLine) return;
  if (QFontMetricsF(bodyFont()).horizontalAdvance(tried) <= width - 1)
    RC_FAIL(("\"" + shown.back() + "\" leaves room for \"" + tried + "\" in " + QString::number(width) + " px").toStdString());
}

// The panel's answer to a reply of emoji runs is laid out once per width it is asked, however
// often the layouts around it ask and however often it is drawn.
TEST(ShownTextBoundTest, AReplyOfEmojiInThePanelIsLaidOutOncePerWidth) {
  std::unique_ptr<QWidget> answer(PanelSections::formattedAnswerText(QStringLiteral("Detalle 😀🚀🍎👍🏽 ").repeated(3000), false));
  ASSERT_NE(answer->findChild<QTextDocument*>(), nullptr);
  // The reading width of its hint, which a layout asks its height at too, and the two widths asked.
  EXPECT_LE(layoutPasses(*answer, [&] { placedAndDrawn(answer.get(), 360); }), 3);
}

// A form line of a hostile text (a customer's name, a product) lays out what its box holds, once
// per width, and is no taller than that.
TEST(ShownTextBoundTest, AFormLineOfEmojiLaysOutWhatItsBoxHoldsOncePerWidth) {
  auto* line = new WordBreakingLabel(QStringLiteral("🧾").repeated(20000));
  std::unique_ptr<QWidget> owner(line);
  line->setFont(bodyFont());
  line->setWordWrap(true);
  const TextBound::Box box = TextBox::of(bodyFont(), TextBox::screenWidth(), TextBox::kWrappedLines);
  const int lines = int(room(box) / 300) + 1;
  EXPECT_LE(line->heightForWidth(300), 2 * lines * QFontMetrics(bodyFont()).lineSpacing());
  ASSERT_NE(line->findChild<QTextDocument*>(), nullptr);
  EXPECT_LE(layoutPasses(*line, [&] { placedAndDrawn(line, 300); }), 4);
  // A new text is laid out anew, once.
  line->setText(QStringLiteral("Ana"));
  EXPECT_EQ(layoutPasses(*line, [&] { EXPECT_LT(line->heightForWidth(300), 2 * QFontMetrics(bodyFont()).lineSpacing()); }), 1);
}

// A table card titled with thousands of emoji lays out one screenful of them at most, and its
// cells as many as a cell's line holds.
TEST(ShownTextBoundTest, ATableCardTitledWithEmojiLaysOutWhatItsLinesHold) {
  InsightCardModel card;
  card.id = QStringLiteral("t1");
  card.type = CardType::table;
  card.title = QStringLiteral("🧾").repeated(20000);
  card.tableColumns = QStringList{QStringLiteral("🧾").repeated(5000)};
  card.tableRows = QList<Json>{{{card.tableColumns->first().toStdString(), QStringLiteral("😀").repeated(5000).toStdString()}}};
  TableInsightCard view(card);
  auto* title = view.findChild<QLabel*>(QStringLiteral("tableTitle"));
  ASSERT_NE(title, nullptr);
  const TextBound::Box box = TextBox::of(title->font(), TextBox::screenWidth(), TextBox::kWrappedLines);
  EXPECT_TRUE(holds(box, title->text()));
  EXPECT_TRUE(title->text().endsWith(QChar(0x2026)));
  auto* table = view.findChild<CardDataTable*>();
  ASSERT_NE(table, nullptr);
  const TextBound::Box cell = TextBox::of(IxaTheme::font(12.5, QFont::DemiBold), CardDataTable::kShownCellWidth, 1);
  EXPECT_TRUE(holds(cell, table->cells().first().first()));
  const TextBound::Box header = TextBox::of(IxaTheme::font(12, QFont::Bold), CardDataTable::kShownCellWidth, 1);
  EXPECT_TRUE(holds(header, table->columns().first()));
}

// A team notice whose body is a run of emoji.
TEST(ShownTextBoundTest, ATeamNoticeOfEmojiLaysOutWhatItsLinesHold) {
  TeamNoticeBar bar(TeamNotice{QStringLiteral("🎉").repeated(20000), TeamNotice::success()}, {});
  QLabel* body = nullptr;
  for (QLabel* label : bar.findChildren<QLabel*>())
    if (label->text().startsWith(QStringLiteral("🎉"))) body = label;
  ASSERT_NE(body, nullptr);
  const TextBound::Box box = TextBox::of(body->font(), TextBox::screenWidth(), TextBox::kWrappedLines);
  EXPECT_TRUE(holds(box, body->text()));
}

// A table card's title and a team notice's body of emoji are laid out once per width asked: the
// hint's two and the two a layout asks.
TEST(ShownTextBoundTest, AWrappedLabelOfEmojiIsLaidOutOncePerWidth) {
  InsightCardModel card;
  card.id = QStringLiteral("t1");
  card.type = CardType::table;
  card.title = QStringLiteral("🧾").repeated(20000);
  TableInsightCard table(card);
  TeamNoticeBar notice(TeamNotice{QStringLiteral("🎉").repeated(20000), TeamNotice::success()}, {});
  QList<QLabel*> labels{table.findChild<QLabel*>(QStringLiteral("tableTitle"))};
  for (QLabel* label : notice.findChildren<QLabel*>())
    if (label->text().startsWith(QStringLiteral("🎉"))) labels.append(label);
  ASSERT_EQ(labels.size(), 2);
  for (QLabel* label : labels) {
    ASSERT_NE(label, nullptr);
    label->setParent(nullptr);
    std::unique_ptr<QLabel> owned(label);
    ASSERT_NE(label->findChild<QTextDocument*>(), nullptr);
    EXPECT_LE(layoutPasses(*label, [&] { placedAndDrawn(label, 360); }), 4);
  }
}

// A reply of emoji runs: its first part is what the lines hold, not six thousand units of pictures.
TEST(ShownTextBoundTest, AReplyOfEmojiShowsWhatItsLinesHold) {
  const QString text = QStringLiteral("😀🚀🍎👍🏽 ").repeated(3000);
  IxaRichText reply(text, IxaTextStyle{bodyFont(), Qt::black});
  QString laidOut;
  for (const IxaTextRun& run : reply.runs()) laidOut += run.text;
  const TextBound::Box step = TextBox::of(bodyFont(), TextBox::screenWidth(), IxaRichText::kShownLines);
  EXPECT_TRUE(holds(step, laidOut.left(reply.shownLength())));
  EXPECT_FALSE(reply.isComplete());
  // What is left shows on demand.
  while (!reply.isComplete()) reply.showMore();
  EXPECT_EQ(reply.shownLength(), text.size());
}
