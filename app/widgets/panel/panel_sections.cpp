/*
 * Assembles the header row, the rich answer text and the conversational section from Qt widgets.
 * The section puts the header on top, splits the reply into paragraphs and bullets that each go
 * through formattedAnswerText, and ends with quick prompt chips. Nothing is stored here: the
 * widgets come back without a parent for the caller to place, and user actions leave through the
 * callbacks passed in.
 */
#include "widgets/panel/panel_sections.h"

#include "widgets/panel/answer_text.h"
#include "widgets/panel/answer_text_view.h"
#include "widgets/panel/panel_widgets.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace PanelSections {

namespace {

// QColor ignores the alpha byte of a plain RGB number, so these are fully opaque.
const QColor kGreen(0x2A9D5C);
const QColor kGreenDeep(0x1E7242);

// Under a reply the panel shows only in part.
QWidget* restInChatNote(bool isDark) {
  return new ElidedText(QStringLiteral("El texto completo sigue en el chat."), panelFont(10.5, 600),
                        PanelColors::forMode(isDark).secondary, 2);
}

}  // namespace

// Lays out the icon tile, the texts, an optional trailing action and the close control from left
// to right. A null trailing action also leaves out its gap; a given one is taken over by the row
// through the layout.
QWidget* headerRow(PanelIcon icon, bool isDark, const std::optional<QString>& subtitle, const QString& title,
                   std::function<void()> onClose, QWidget* trailingAction) {
  const PanelColors colors = PanelColors::forMode(isDark);
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* tile = new PanelBox({kGreen, kGreenDeep, Qt::transparent, 1, 10, Qt::transparent});
  tile->setFixedSize(32, 32);
  auto* tileLayout = new QHBoxLayout(tile);
  // Margins of 8 in a 32 pixel tile leave 16 for the 15 pixel icon.
  tileLayout->setContentsMargins(8, 8, 8, 8);
  tileLayout->addWidget(new PanelIconView(icon, Qt::white, 15));
  layout->addWidget(tile);
  layout->addSpacing(9);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  auto* titleText = new ElidedText(title, panelFont(13, 800), colors.primary);
  titleText->setObjectName(QStringLiteral("panelHeaderTitle"));
  titleText->keepIdentifierWhole();
  texts->addWidget(titleText);
  // A missing or blank subtitle adds no label, so the title stands alone in the column.
  if (subtitle && !subtitle->trimmed().isEmpty()) {
    auto* subtitleText = new ElidedText(*subtitle, panelFont(10, 500), isDark ? PanelColors::alpha(Qt::white, 0.6)
                                                                               : QColor(0x757D8A));
    subtitleText->setObjectName(QStringLiteral("panelHeaderSubtitle"));
    texts->addWidget(subtitleText);
  }
  // The stretch hands spare width to the texts and keeps the controls at the right edge.
  layout->addLayout(texts, 1);
  if (trailingAction) {
    layout->addSpacing(6);
    layout->addWidget(trailingAction);
  }
  layout->addSpacing(6);
  layout->addWidget(makeCloseControl(isDark, std::move(onClose)));
  return row;
}

// Turns the shown part of a reply into escaped HTML with coloured bold pieces. When the text was
// cut, the label is wrapped in a column with the note about the chat under it.
QWidget* formattedAnswerText(const QString& text, bool isDark) {
  const QString shown = AnswerText::shownPart(text);
  const QList<ReplyMarkup::Span> spans = AnswerText::boldSpans(shown);
  if (spans.isEmpty()) {
    // A widget of no size instead of null lets callers add the result to a layout without a check.
    auto* empty = new QWidget;
    empty->setFixedSize(0, 0);
    return empty;
  }
  const QString bold = isDark ? QStringLiteral("#00E5FF") : QStringLiteral("#2A9D5C");
  QString html;
  for (const ReplyMarkup::Span& span : spans) {
    // Escaped: reply text never becomes markup of its own.
    QString piece = span.text.toHtmlEscaped();
    // Must follow the escaping, which would otherwise turn the break tags into visible text.
    piece.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    // Both values go in during one pass, so a "%1" inside the reply stays as written.
    html += span.bold ? QStringLiteral("<span style=\"font-weight:800; color:%1\">%2</span>").arg(bold, piece) : piece;
  }
  auto* label = new AnswerTextView(QStringLiteral("<div style=\"line-height:140%\">") + html + QStringLiteral("</div>"),
                                   panelFont(12.2, 500));
  QPalette palette = label->palette();
  // Pieces that are not bold carry no colour in the HTML, so theirs is set through the palette.
  palette.setColor(QPalette::WindowText, PanelColors::forMode(isDark).primary);
  label->setPalette(palette);
  label->setObjectName(QStringLiteral("formattedAnswerText"));
  label->setAccessibleName(shown.trimmed());
  if (!AnswerText::isCut(text)) return label;
  auto* cut = new QWidget;
  auto* column = new QVBoxLayout(cut);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(label);
  column->addWidget(restInChatNote(isDark));
  return cut;
}

// Either the card or the message may be null. Without a card the title and subtitle use the
// fallbacks, and without a message the answer text is empty.
QWidget* conversationalSection(const InsightCardModel* card, bool isDark, const ChatMessage* message,
                               const QString& companyName, const QString& establishmentName,
                               const ConversationalActions& actions) {
  const PanelColors colors = PanelColors::forMode(isDark);
  auto* section = new QWidget;
  // Card "a" with message "b" gives "conv_card_a_b"; with neither it is "conv_card_msg_".
  section->setObjectName(QStringLiteral("conv_card_") + (card ? card->id : QStringLiteral("msg")) + QLatin1Char('_') +
                         (message ? message->id : QString()));
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  const QString title = card && !card->title.trimmed().isEmpty() ? card->title
                                                                  : QString::fromUtf8("IXA • Intelligent eXecutive Advisor");
  const QString subtitle = card && card->subtitle && !card->subtitle->trimmed().isEmpty()
                               ? *card->subtitle
                               : companyName + QString::fromUtf8(" · ") + establishmentName;
  column->addWidget(headerRow(PanelIcon::sparkles, isDark, subtitle, title, actions.close));
  column->addSpacing(10);

  const QString text = message ? message->text : QString();
  const QString shown = AnswerText::shownPart(text);
  // Colour codes are stripped from a copy, while shown keeps them for the length test below.
  // Otherwise the removed codes alone would make the reply look cut.
  const AnswerText::Layout layout = AnswerText::splitParagraphsAndBullets(AnswerText::stripColourCodes(shown));
  auto* answer = new PanelBox({colors.surface, {}, PanelColors::alpha(kGreen, isDark ? 0.38 : 0.28), 1, 14, {}});
  answer->setObjectName(QStringLiteral("answerBox"));
  auto* answerColumn = new QVBoxLayout(answer);
  answerColumn->setContentsMargins(13, 12, 13, 12);
  answerColumn->setSpacing(0);
  // Paragraphs are joined again with a blank line between them, so they share one label.
  if (!layout.paragraphs.isEmpty()) answerColumn->addWidget(formattedAnswerText(layout.paragraphs.join("\n\n"), isDark));
  static const QColor dotColours[] = {QColor(0x10B981), QColor(0x06B6D4), QColor(0x8B5CF6), QColor(0xF59E0B)};
  for (int i = 0; i < layout.bullets.size(); ++i) {
    if (i == 0 && !layout.paragraphs.isEmpty()) answerColumn->addSpacing(9);
    auto* bulletRow = new QHBoxLayout;
    bulletRow->setSpacing(0);
    auto* dotHolder = new QVBoxLayout;
    // The top margin lowers the dot towards the first text line, and the stretch below keeps it
    // there when the bullet wraps.
    dotHolder->setContentsMargins(0, 5, 0, 0);
    // The colours repeat after four, so the fifth bullet takes the first colour again.
    auto* dot = new PanelBox({dotColours[i % 4], {}, Qt::transparent, 1, 3.25, {}});
    dot->setFixedSize(7, 7);
    dotHolder->addWidget(dot);
    dotHolder->addStretch();
    bulletRow->addLayout(dotHolder);
    bulletRow->addSpacing(8);
    bulletRow->addWidget(formattedAnswerText(layout.bullets[i], isDark), 1);
    answerColumn->addLayout(bulletRow);
    // Gaps go between bullets but not after the last: three bullets get two gaps of 7.
    if (i + 1 < layout.bullets.size()) answerColumn->addSpacing(7);
  }
  if (shown.size() < text.size()) {
    answerColumn->addSpacing(9);
    answerColumn->addWidget(restInChatNote(isDark));
  }
  column->addWidget(answer);
  column->addSpacing(9);

  // A null prompt marks a chip that opens the voucher instead of sending text.
  struct Prompt {
    const char* label;
    quint32 colour;
    PanelIcon icon;
    const char* prompt;
  };
  static const Prompt prompts[] = {
      {"¿Cómo está mi caja?", 0x10B981, PanelIcon::wallet, "¿Cómo está mi caja hoy?"},
      {"Ventas de hoy", 0x06B6D4, PanelIcon::trendingUp, "¿Cómo van las ventas de hoy?"},
      {"Emitir comprobante", 0x8B5CF6, PanelIcon::bolt, nullptr},
  };
  QList<QWidget*> chips;
  for (const Prompt& prompt : prompts) {
    const QColor colour(prompt.colour);
    std::function<void()> onTap;
    if (prompt.prompt) {
      // Captured by value because the tap comes after this function has returned, when the actions
      // reference may no longer be valid.
      onTap = [send = actions.send, text = QString::fromUtf8(prompt.prompt)] {
        if (send) send(text);
      };
    } else {
      onTap = actions.openVoucher;
    }
    chips.append(makePanelChip(prompt.icon, 13, QString::fromUtf8(prompt.label), colour, colors.primary,
                               panelFont(10.5, 800),
                               {PanelColors::alpha(colour, isDark ? 0.14 : 0.08), {},
                                PanelColors::alpha(colour, isDark ? 0.42 : 0.28), 1, 10, Qt::transparent},
                               QMargins(10, 6, 10, 6), std::move(onTap)));
  }
  column->addWidget(horizontalStrip(chips, 6, QStringLiteral("quickPrompts")));
  return section;
}

}  // namespace PanelSections
