/*
 * Shows the sheet of quick questions and hands the chosen one to the caller once the sheet has
 * closed. show() starts runSheet(), which orders the catalogue by the profile's scores, builds the
 * dialog and waits for it. Inside the dialog _selectedChip decides what is drawn: selectChip()
 * changes it, and rebuild() then makes the chips and the list anew. Tapping a tile stores _choice
 * and closes the dialog, and the finished handler copies the choice out for runSheet() to deliver.
 */
#include "widgets/export/predefined_catalog_modal.h"

#include "core/json.h"
#include "services/context/business_context_service.h"
#include "services/session/profile_service.h"
#include "services/speech/audio_service.h"
#include "theme/ixa_theme.h"
#include "widgets/common/ixa_modal.h"
#include "widgets/common/sideways_scroll_area.h"
#include "widgets/export/export_palette.h"
#include "widgets/export/predefined_catalog_model.h"
#include "widgets/export/tap_area.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Green goes with the catalogue and the ordinary chips, purple with the audio chip and the
// frequent questions, typed ones included.
const QColor kChipGreen(0x2A, 0x9D, 0x5C);
const QColor kChipPurple(0x93, 0x33, 0xEA);

// A frequent question asked by voice at least once (a role's starter questions count as spoken).
bool spokenEntry(const Json& entry) { return entry.is_object() && JsonValues::isTrue(entry, "isVoice"); }

// The callback is taken by value because show() returns while this coroutine is still waiting; a
// reference to its parameter would dangle.
QCoro::Task<void> runSheet(QWidget* context, PredefinedCatalogModal::QuestionSelected onQuestionSelected) {
  ProfileService& profiles = ProfileService::instance();
  // Scores are read once here, so the order stays fixed while the sheet is open.
  const QList<PredefinedQuestionItem> sorted = PredefinedCatalogModel::sorted(
      BusinessContextService::instance().predefinedQuestionsCatalog(),
      [&profiles](const QString& key) { return profiles.getPriorityScoreForCategory(key); });
  auto* sheet = new PredefinedCatalogModal(sorted, PredefinedCatalogModel::chipLabels(sorted));
  auto chosen = std::make_shared<std::optional<QString>>();
  // Copies the choice while the sheet still exists; the shared optional keeps it for the line
  // after the wait.
  QObject::connect(sheet, &QDialog::finished, sheet, [sheet, chosen] { *chosen = sheet->choice(); });
  co_await IxaModal::runOverBackdrop(sheet, context, IxaOverlaySheet::Edge::bottom);
  // Closing without a tap, or passing an empty callback, ends here with nothing called.
  if (*chosen && onQuestionSelected) onQuestionSelected(**chosen);
}

}  // namespace

// The product is cut to a whole number: 1040 available pixels give 873. Without a screen the
// height is 760.
QSize PredefinedCatalogModal::sizeHint() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return {560, screen ? int(screen->availableGeometry().height() * 0.84) : 760};
}

// Neither task is awaited, so the sheet does not wait for the sound. The sheet is already built
// when this returns, since runSheet() runs at once up to its first wait.
void PredefinedCatalogModal::show(QWidget* context, QuestionSelected onQuestionSelected) {
  AudioService::instance().playPop();
  runSheet(context, std::move(onQuestionSelected));
}

// `chips` should contain allChip(), the chip selected at the start; otherwise no button would show
// as checked. The catalogue must arrive sorted, as nothing here reorders it.
PredefinedCatalogModal::PredefinedCatalogModal(QList<PredefinedQuestionItem> sortedCatalogue, QStringList chips, QWidget* parent)
    : QDialog(parent), _sorted(std::move(sortedCatalogue)), _chips(std::move(chips)), _selectedChip(PredefinedCatalogModel::allChip()) {
  const ExportPalette palette = ExportPalette::current();
  setObjectName(QStringLiteral("questionCatalogue"));
  setWindowTitle(QStringLiteral("Consultas Rápidas (Preguntar)"));
  palette.styleDialog(this);
  setFixedWidth(560);
  resize(sizeHint());

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(18, 10, 18, 14);
  root->setSpacing(12);
  root->addWidget(palette.dragHandle(), 0, Qt::AlignHCenter);
  root->addLayout(palette.header(ExportIcon::assistant, kChipGreen, QStringLiteral("Consultas Rápidas (Preguntar)"),
                                 ProfileService::instance().profilePrimaryUsageSummary(), this));

  auto* chipHost = new QWidget;
  _chipRow = new QHBoxLayout(chipHost);
  _chipRow->setContentsMargins(0, 0, 0, 6);
  _chipRow->setSpacing(8);
  auto* chipScroll = new SidewaysScrollArea(chipHost);
  chipScroll->setObjectName(QStringLiteral("chipRow"));
  chipScroll->setEdgeColour(palette.surface);
  chipScroll->setFixedHeight(46);
  root->addWidget(chipScroll);

  // This call sets _list, so it has to come before rebuild(), which fills both _list and _chipRow.
  QScrollArea* scroll = palette.scrollingList(QStringLiteral("questionList"), _list);
  root->addWidget(scroll, 1);
  rebuild();
}

// A label that is not among the chips is ignored. Choosing the current chip again still rebuilds:
// the click has just unchecked its checkable button, and the new button is made checked.
void PredefinedCatalogModal::selectChip(const QString& chip) {
  if (!_chips.contains(chip)) return;
  _selectedChip = chip;
  rebuild();
}

// The choice must be stored before close(), because the finished handler reads it as the dialog
// closes.
void PredefinedCatalogModal::choose(const QString& question) {
  _choice = question;
  close();
}

// Empties both layouts and fills them from _selectedChip, so a change of chip needs no update of
// existing widgets.
void PredefinedCatalogModal::rebuild() {
  const ExportPalette palette = ExportPalette::current();
  for (QLayout* layout : {static_cast<QLayout*>(_chipRow), static_cast<QLayout*>(_list)}) {
    // takeAt() hands the layout item over, so it is deleted here. The stretch at the end has no
    // widget, which is why the widget is tested.
    while (QLayoutItem* item = layout->takeAt(0)) {
      if (QWidget* widget = item->widget()) {
        // Deletion has to wait: the chip being cleared may be the one whose clicked signal is
        // still running. Hiding it keeps the old widgets from showing beside the new ones until
        // then.
        widget->hide();
        widget->deleteLater();
      }
      delete item;
    }
  }
  for (const QString& chip : std::as_const(_chips)) {
    const bool audio = chip == PredefinedCatalogModel::audioChip();
    const bool selected = chip == _selectedChip;
    const QColor accent = audio ? kChipPurple : kChipGreen;
    auto* button = new QPushButton(chip);
    button->setObjectName(QStringLiteral("chip"));
    button->setCheckable(true);
    button->setChecked(selected);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(IxaTheme::font(12.5, QFont::DemiBold));
    if (audio) button->setIcon(QIcon(ExportIcons::pixmap(ExportIcon::microphone, selected ? Qt::white : accent, 16)));
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; border-radius: 15px;"
                                         " padding: 5px 12px; }")
                              .arg(selected ? QStringLiteral("white") : palette.text.name(),
                                   selected ? accent.name() : ExportPalette::css(palette.raised),
                                   selected ? accent.name() : ExportPalette::css(palette.border)));
    // The label is captured as a copy, since the handler runs long after the loop's reference has
    // ended.
    connect(button, &QPushButton::clicked, this, [this, chip] { selectChip(chip); });
    _chipRow->addWidget(button);
  }
  // Added on each rebuild, because the clearing loop removes the stretch together with the
  // widgets.
  _chipRow->addStretch(1);

  if (PredefinedCatalogModel::showsFrequentQuestions(_selectedChip)) {
    // Without a spoken question yet, the most asked typed ones stand in: they are not named audio.
    const QList<Json> frequent = ProfileService::instance().topVoiceQuestions();
    // One spoken entry is enough for the audio heading, even among typed ones. An empty list gives
    // the general heading with no tiles under it.
    const bool spoken = std::any_of(frequent.begin(), frequent.end(), [](const Json& entry) { return spokenEntry(entry); });
    _list->addWidget(sectionHeading(true, spoken ? QStringLiteral("PREGUNTAS POR AUDIO MÁS USADAS SEGÚN TU PERFIL")
                                                 : QStringLiteral("PREGUNTAS MÁS USADAS SEGÚN TU PERFIL")));
    for (const Json& entry : frequent) _list->addWidget(frequentTile(entry));
  }
  const QList<PredefinedQuestionItem> shown = PredefinedCatalogModel::entriesFor(_selectedChip, _sorted);
  if (_selectedChip != PredefinedCatalogModel::audioChip()) {
    _list->addWidget(sectionHeading(false, QStringLiteral("LISTADO PREDETERMINADO (ORDENADO SEGÚN TU USO Y PERFIL)")));
    // The index is the place in the shown list, which under the "Todas" chip is the place in the
    // whole sorted catalogue.
    for (int i = 0; i < shown.size(); ++i) _list->addWidget(catalogueTile(shown[i], PredefinedCatalogModel::isMarked(_selectedChip, i)));
  }
  _list->addStretch(1);
}

// `audio` picks the object name, icon and colour, not the text; the frequent section passes true
// even when its heading does not mention audio.
QWidget* PredefinedCatalogModal::sectionHeading(bool audio, const QString& text) const {
  const ExportPalette palette = ExportPalette::current();
  auto* heading = new QWidget;
  heading->setObjectName(audio ? QStringLiteral("frequentHeading") : QStringLiteral("catalogueHeading"));
  auto* layout = new QHBoxLayout(heading);
  layout->setContentsMargins(2, 8, 2, 2);
  layout->setSpacing(6);
  layout->addWidget(ExportPalette::icon(audio ? ExportIcon::microphone : ExportIcon::sparkle, audio ? kChipPurple : kChipGreen, 16));
  layout->addWidget(palette.line(text, 11.5, QFont::ExtraBold, palette.secondary), 1);
  return heading;
}

// Tolerates incomplete entries: one that is not an object, or has no text, gives an empty
// question, and a count that is missing or yields no integer becomes 1.
QWidget* PredefinedCatalogModal::frequentTile(const Json& entry) {
  const ExportPalette palette = ExportPalette::current();
  const QString text = entry.is_object() && entry.contains("text") && !entry["text"].is_null() ? JsonValues::textForm(entry["text"]) : QString();
  const bool starter = entry.is_object() && JsonValues::isTrue(entry, "isStarter");
  const qint64 count = entry.is_object() && entry.contains("count") ? JsonValues::truncatedInteger(entry["count"]).value_or(1) : 1;
  // The text is captured by value, because `entry` belongs to a list that is gone once rebuild()
  // returns.
  auto* tile = new TapArea([this, text] { choose(text); });
  tile->setObjectName(QStringLiteral("frequentTile"));
  tile->setAccessibleName(text);
  tile->setMinimumHeight(48);
  // The selector matches the object name set above, so both must change together. It also keeps
  // the border off the child labels.
  tile->setStyleSheet(QStringLiteral("#frequentTile { background: %1; border: 1px solid %2; border-radius: 12px; }")
                          .arg(ExportPalette::css(palette.raised), ExportPalette::css(palette.border)));
  auto* layout = new QHBoxLayout(tile);
  layout->setContentsMargins(12, 8, 12, 8);
  layout->setSpacing(10);
  const bool spoken = spokenEntry(entry);
  layout->addWidget(ExportPalette::icon(spoken ? ExportIcon::microphone : ExportIcon::chat, kChipPurple, 18));
  layout->addWidget(palette.line(text, 13.5, QFont::DemiBold, palette.text), 1);
  // A spoken entry with count 4 reads "Audio x4", and a typed one without a count reads "Escrita
  // x1". A starter question shows "Tu perfil" instead, whatever its count.
  const QString times = (spoken ? QStringLiteral("Audio x") : QStringLiteral("Escrita x")) + QString::number(count);
  QLabel* tag = palette.line(starter ? QStringLiteral("Tu perfil") : times, 11, QFont::Bold, kChipPurple);
  tag->setObjectName(QStringLiteral("frequentTag"));
  // Reserves the tag's full text width, so a long question gives way and not the tag.
  tag->setMinimumWidth(tag->fontMetrics().horizontalAdvance(tag->text()) + 4);
  layout->addWidget(tag);
  return tile;
}

// `marked` changes the look alone: a thicker green border and a note after the category. Tapping
// does the same on both kinds.
QWidget* PredefinedCatalogModal::catalogueTile(const PredefinedQuestionItem& item, bool marked) {
  const ExportPalette palette = ExportPalette::current();
  const QString question = item.question;
  auto* tile = new TapArea([this, question] { choose(question); });
  tile->setObjectName(QStringLiteral("catalogueTile"));
  tile->setAccessibleName(item.question);
  tile->setMinimumHeight(58);
  tile->setStyleSheet(QStringLiteral("#catalogueTile { background: %1; border: %2px solid %3; border-radius: 12px; }")
                          .arg(ExportPalette::css(palette.raised))
                          .arg(marked ? 2 : 1)
                          .arg(marked ? kChipGreen.name() : ExportPalette::css(palette.border)));
  auto* layout = new QHBoxLayout(tile);
  layout->setContentsMargins(12, 8, 10, 8);
  layout->setSpacing(10);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(palette.line(item.question, 13.5, QFont::DemiBold, palette.text));
  QLabel* category = palette.line(marked ? item.category + QStringLiteral("  ★ Principal en tu perfil") : item.category, 11.5,
                                  QFont::Medium, marked ? kChipGreen : palette.secondary);
  category->setObjectName(QStringLiteral("tileCategory"));
  texts->addWidget(category);
  layout->addLayout(texts, 1);
  QLabel* badge = palette.line(item.badge, 11, QFont::Bold, kChipGreen);
  badge->setObjectName(QStringLiteral("tileBadge"));
  badge->setContentsMargins(8, 2, 8, 2);
  // The 20 extra pixels cover the two side margins of 8 and leave 4 spare. The minimum stops at
  // 150: a 90 pixel text reserves 110, while one of 200 reserves 150 and not 220.
  badge->setMinimumWidth(std::min(badge->fontMetrics().horizontalAdvance(item.badge) + 20, 150));
  ExportPalette::styleBox(badge, ExportPalette::withAlpha(kChipGreen, 30), ExportPalette::withAlpha(kChipGreen, 80), 9);
  layout->addWidget(badge);
  layout->addWidget(ExportPalette::icon(ExportIcon::chevron, palette.secondary, 18));
  return tile;
}
