/*
 * Turns a finished TeamPayloadCard into a tree of Qt widgets, stacked from the heading down to the
 * footer, with a part left out when its data is empty. Nothing about the card is decided here
 * beyond colours and layout, and no tap is carried out here: each one hands its TeamCardAction to
 * `onAction`. The handlers hold copies of the callback and the action, because taps come after the
 * builder has returned and the card may be gone. `busy` is read once while building, so a change
 * of it shows only in a newly built view.
 */
#include "widgets/team/team_payload_card_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/common/flow_layout.h"
#include "widgets/common/ixa_progress_spinner.h"

namespace {

using Kind = TeamCardAction::Kind;

// The two actions that answer a voucher preview. Only these are locked while an answer is out;
// other buttons on the same card stay usable.
bool isVoucherButton(const TeamCardAction& action) {
  return action.kind == Kind::confirmVoucher || action.kind == Kind::cancelVoucher;
}

// The holder is made without a parent and gets one when the caller adds it to the card's column. A
// row can carry two separate actions: its own, run by a click on the holder, and the chip's, run
// by the small button.
QWidget* rowView(const TeamCardRow& row, const TeamPalette& palette, const QColor& tint,
                 const std::function<void(const TeamCardAction&)>& onAction) {
  auto* holder = new QWidget;
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(3);
  auto* line = new QHBoxLayout;
  line->setSpacing(6);
  const QColor color = row.color.isValid() ? row.color : palette.text;
  QLabel* text = TeamUi::label(row.text, color, 12.5, 500, true);
  if (row.struck) {
    QFont font = text->font();
    font.setStrikeOut(true);
    text->setFont(font);
  }
  // The stretch gives the text the spare width, so trailing text and chip sit at the right edge
  // whatever the text's length.
  line->addWidget(text, 1);
  if (!row.trailing.isEmpty()) line->addWidget(TeamUi::label(row.trailing, row.color.isValid() ? row.color : palette.text, 12.5, 700));
  if (!row.chip.isEmpty()) {
    const TeamCardAction action = row.chipAction;
    line->addWidget(TeamUi::pill(row.chip, QColor(0x05, 0x96, 0x69), QColor(0x10, 0xB9, 0x81, 40), QColor(0x10, 0xB9, 0x81),
                                 [onAction, action] { onAction(action); }, 11));
  }
  column->addLayout(line);
  if (row.bar) {
    auto* bar = new QProgressBar;
    bar->setRange(0, 1000);
    // The bar counts in thousandths, so a share of 0.375 becomes 375 of 1000. The share is
    // expected between 0 and 1, since QProgressBar ignores a value outside its range.
    bar->setValue(int(*row.bar * 1000));
    bar->setTextVisible(false);
    bar->setFixedHeight(5);
    bar->setStyleSheet(QStringLiteral("QProgressBar{background:%1;border:none;border-radius:2px;}"
                                      "QProgressBar::chunk{background:%2;border-radius:2px;}")
                           .arg(TeamUi::css(palette.border), TeamUi::css(tint)));
    column->addWidget(bar);
  }
  // Rows without an action get no click handler and stay plain text.
  if (row.action.kind != Kind::none) {
    const TeamCardAction action = row.action;
    TeamUi::onClick(holder, [onAction, action] { onAction(action); });
  }
  return holder;
}

}  // namespace

// Returns null for an empty card, so the caller has to check before adding the result to a layout.
// Otherwise the frame comes back without being placed or shown.
QWidget* buildTeamPayloadCardView(const TeamPayloadCard& card, const TeamPalette& palette, bool busy,
                                  std::function<void(const TeamCardAction&)> onAction) {
  if (card.isEmpty()) return nullptr;
  const QColor tint = card.tint.isValid() ? card.tint : palette.muted;
  // The tint is reused at two strengths: alpha 28 of 255 for a tinted fill, so text stays readable
  // on it, and 110 for the border, which is tinted in both cases.
  QFrame* frame = TeamUi::box(card.tintedFill ? QColor(tint.red(), tint.green(), tint.blue(), 28) : palette.base,
                              QColor(tint.red(), tint.green(), tint.blue(), 110), 12);
  frame->setObjectName(QStringLiteral("teamBox"));
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(10, 8, 10, 8);
  column->setSpacing(6);
  // Either part alone is enough for this line. With only the trailing text, the empty heading
  // label still takes the stretch and keeps the trailing text on the right.
  if (!card.heading.isEmpty() || !card.headingTrailing.isEmpty()) {
    auto* line = new QHBoxLayout;
    QLabel* heading = TeamUi::label(card.heading, tint, 11.5, 800, true);
    line->addWidget(heading, 1);
    if (!card.headingTrailing.isEmpty()) line->addWidget(TeamUi::label(card.headingTrailing, palette.text, 15, 800));
    column->addLayout(line);
  }
  if (!card.subheading.isEmpty() || !card.badge.isEmpty()) {
    auto* line = new QHBoxLayout;
    line->addWidget(TeamUi::label(card.subheading, palette.text, 12, 600, true), 1);
    if (!card.badge.isEmpty())
      line->addWidget(TeamUi::label(QStringLiteral("✔ ") + card.badge, QColor(0x05, 0x96, 0x69), 10.5, 800));
    column->addLayout(line);
  }
  for (const TeamCardRow& row : card.rows) column->addWidget(rowView(row, palette, tint, onAction));
  if (!card.body.isEmpty()) {
    QFrame* body = TeamUi::box(palette.surface, palette.border, 8);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(8, 6, 8, 6);
    bodyLayout->addWidget(TeamUi::label(card.body, palette.text, 12, 400, true));
    column->addWidget(body);
  }
  if (!card.strip.isEmpty()) {
    // Unlike the tint, the strip colour has no fallback, so a card that fills `strip` must set
    // `stripColor` too.
    QFrame* strip = TeamUi::box(QColor(card.stripColor.red(), card.stripColor.green(), card.stripColor.blue(), 36),
                                card.stripColor, 8);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(8, 5, 8, 5);
    stripLayout->addWidget(TeamUi::label(card.strip, card.stripColor, 11.5, 700, true));
    column->addWidget(strip);
  }
  if (!card.buttons.isEmpty()) {
    auto* buttons = new QWidget;
    auto* flow = new FlowLayout(buttons, 6, 6);
    flow->setContentsMargins(0, 2, 0, 0);
    for (const TeamCardButton& spec : card.buttons) {
      const QColor color = spec.color.isValid() ? spec.color : palette.muted;
      // The confirm button is the card's main choice: white text on solid colour, where the others
      // get coloured text on a faint fill of the same colour.
      const bool primary = spec.action.kind == Kind::confirmVoucher;
      QPushButton* button = TeamUi::pill(spec.label, primary ? Qt::white : color,
                                         primary ? color : QColor(color.red(), color.green(), color.blue(), 30), color,
                                         [onAction, action = spec.action] { onAction(action); });
      if (isVoucherButton(spec.action) && busy) {
        button->setEnabled(false);
        if (primary) {
          // The spinner is a child of the button and is deleted with it. It is in no layout, so it
          // is placed by hand near the button's left edge.
          auto* spinner = new IxaProgressSpinner(12, 2, Qt::white, button);
          spinner->move(6, 7);
        }
      }
      flow->addWidget(button);
    }
    column->addWidget(buttons);
  }
  // The title decides whether the footer exists: footer buttons without a title are not drawn.
  // `busy` does not touch these buttons.
  if (!card.footerTitle.isEmpty()) {
    QFrame* footer = TeamUi::box(palette.surface, palette.border, 8);
    auto* line = new QHBoxLayout(footer);
    line->setContentsMargins(8, 5, 8, 5);
    line->addWidget(TeamUi::label(card.footerTitle, palette.text, 12, 600), 1);
    for (const TeamCardButton& spec : card.footerButtons) {
      const QColor color = spec.color.isValid() ? spec.color : palette.muted;
      line->addWidget(TeamUi::pill(spec.label, color, QColor(color.red(), color.green(), color.blue(), 30), color,
                                   [onAction, action = spec.action] { onAction(action); }, 11));
    }
    column->addWidget(footer);
  }
  return frame;
}
