/*
 * Builds a dialog of tappable tiles, one for each thing that can be done with a card, and
 * remembers which was tapped. The toolbar model supplies the options and their accents; this code
 * only arranges them and maps actions to icons. A tap stores the action and then closes the
 * dialog, so the opener reads choice() afterwards and performs the action itself.
 */
#include "widgets/export/card_share_sheet.h"

#include "widgets/common/column_grid_layout.h"
#include "widgets/common/text_box.h"
#include "widgets/export/export_palette.h"
#include "widgets/export/tap_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kMaxWidth = 440;

// There is no default case, so a compiler that checks enum switches can point out a new action.
// myFiles leaves the switch and gets the folder below.
ExportIcon iconFor(CardToolbarModel::Action action) {
  switch (action) {
    case CardToolbarModel::Action::whatsApp:
      return ExportIcon::chat;
    case CardToolbarModel::Action::pdf:
      return ExportIcon::pdf;
    case CardToolbarModel::Action::ticket:
      return ExportIcon::receipt;
    case CardToolbarModel::Action::excel:
      return ExportIcon::spreadsheet;
    case CardToolbarModel::Action::image:
      return ExportIcon::image;
    case CardToolbarModel::Action::myFiles:
      break;
  }
  return ExportIcon::folder;
}

}  // namespace

CardShareSheet::CardShareSheet(const InsightCardModel& card, QWidget* parent) : QDialog(parent) {
  using namespace CardToolbarModel;
  const ExportPalette palette = ExportPalette::current();
  setObjectName(QStringLiteral("shareSheet"));
  setWindowTitle(QStringLiteral("Compartir"));
  palette.styleDialog(this);
  setMaximumWidth(kMaxWidth);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(18, 10, 18, 18);
  root->setSpacing(12);
  root->addWidget(palette.dragHandle(), 0, Qt::AlignHCenter);
  root->addLayout(palette.header(ExportIcon::share, ExportPalette::blue, QStringLiteral("¿Qué deseas hacer con esta respuesta?"),
                                 card.title, this));
  // The choices scroll under the header where the window is too short for all of them.
  QVBoxLayout* list = nullptr;
  // `list` is null until this call fills it in with the layout inside the scroll area, so tiles
  // can be added only after it.
  QScrollArea* choices = palette.scrollingList(QStringLiteral("shareOptions"), list);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(12);
  list->addWidget(optionTile(whatsAppOption(card), true));
  for (const QList<ShareOption>& options : optionRows(card)) {
    // Side by side where their words fit, one above the other on a narrow phone.
    auto* row = new ColumnGridLayout(int(options.size()), 10);
    for (const ShareOption& option : options) row->addWidget(optionTile(option, false));
    list->addLayout(row);
  }
  root->addWidget(choices, 1);
}

QWidget* CardShareSheet::optionTile(const CardToolbarModel::ShareOption& option, bool withArrow) {
  const ExportPalette palette = ExportPalette::current();
  const CardToolbarModel::Action action = option.action;
  // The action is captured by value because the option belongs to a list that is gone by the time
  // of a tap.
  auto* tile = new TapArea([this, action] {
    // Set before closing, so code that runs on close already sees it. Closing the dialog any other
    // way leaves the choice empty.
    _choice = action;
    close();
  });
  // All tiles share this name; it limits the border and hover rules to the tile and keeps them off
  // the labels inside.
  tile->setObjectName(QStringLiteral("option"));
  tile->setAccessibleName(option.title);
  tile->setMinimumHeight(64);
  const QColor background = palette.dark ? ExportPalette::withAlpha(option.accent, 28) : ExportPalette::withAlpha(option.accent, 16);
  tile->setStyleSheet(QStringLiteral("#option { background: %1; border: 1px solid %2; border-radius: 14px; }"
                                     "#option:hover { background: %3; }")
                          .arg(ExportPalette::css(background), ExportPalette::css(ExportPalette::withAlpha(option.accent, 110)),
                               ExportPalette::css(ExportPalette::withAlpha(option.accent, 40))));
  auto* layout = new QHBoxLayout(tile);
  layout->setContentsMargins(12, 10, 12, 10);
  layout->setSpacing(10);
  QLabel* icon = ExportPalette::iconTile(iconFor(option.action), option.accent, 38);
  layout->addWidget(icon);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  // Wrapped between words, never cut: a choice reads whole at any width.
  for (QLabel* line : {palette.paragraph(option.title, 13.5, QFont::ExtraBold, palette.text),
                       palette.paragraph(option.subtitle, 11.5, QFont::Medium, palette.secondary)}) {
    // Keeps the layout from squeezing a line below its longest word, which word wrap could not
    // break. It measures with the label's own font, so it must follow the paragraph call that sets
    // it.
    line->setMinimumWidth(TextBox::widestWord(line->font(), line->text()));
    texts->addWidget(line);
  }
  // The texts take the spare width, which pushes the arrow, where there is one, to the right edge.
  layout->addLayout(texts, 1);
  if (withArrow) layout->addWidget(ExportPalette::icon(ExportIcon::forward, option.accent, 20));
  return tile;
}
