/*
 * Shows the user's saved and cloud files in a sheet, with save buttons on top when it was opened
 * for a card. The drop service owns the file list; its `changed` signal leads to rebuildList,
 * which matches the rows on screen to the new list. Saving, opening and sharing are coroutines
 * that wait for a service and then report through the one status box. The dialog can be gone by
 * the time they resume, so they hold a QPointer to it and test that before touching a member.
 */
#include "widgets/export/ixa_cloud_hub_modal.h"

#include "services/export/desktop_drop_service.h"
#include "services/export/report_export_service.h"
#include "services/session/profile_service.h"
#include "services/speech/audio_service.h"
#include "theme/ixa_theme.h"
#include "widgets/common/ixa_modal.h"
#include "widgets/common/ixa_progress_spinner.h"
#include "widgets/common/path_status_label.h"
#include "widgets/export/card_share_text.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kMaxWidth = 520;
const QColor kWhatsAppGreen(0x22, 0xC5, 0x5E);

}  // namespace

// The history is requested before the dialog exists and is not awaited. The sheet opens with the
// files the service has by then, and a later `changed` signal brings in the rest.
QCoro::Task<void> IxaCloudHubModal::show(QWidget* context, std::optional<InsightCardModel> card) {
  AudioService::instance().playPop();
  DesktopDropService::instance().markAllRead();
  DesktopDropService::instance().fetchCloudFilesHistory();
  co_await IxaModal::runOverBackdrop(new IxaCloudHubModal(std::move(card)), context, IxaOverlaySheet::Edge::bottom);
}

IxaCloudHubModal::IxaCloudHubModal(std::optional<InsightCardModel> card, QWidget* parent)
    : QDialog(parent), _card(std::move(card)), _palette(ExportPalette::current()) {
  // The names set in this constructor also serve as style sheet selectors for the boxes, so they
  // are given before the box is styled.
  setObjectName(QStringLiteral("cloudHub"));
  setWindowTitle(QStringLiteral("Mis Archivos"));
  _palette.styleDialog(this);
  const QScreen* screen = QGuiApplication::primaryScreen();
  // The height is capped at 78 percent of the usable screen: 1000 pixels give 780. With no screen
  // to ask, the cap is 720.
  setMaximumSize(kMaxWidth, screen ? int(screen->availableGeometry().height() * 0.78) : 720);
  setMinimumWidth(420);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(20, 18, 20, 20);
  root->setSpacing(14);
  QHBoxLayout* header = _palette.header(ExportIcon::folder, ExportPalette::blue, QStringLiteral("Mis Archivos"),
                                        QStringLiteral("Tus reportes guardados en la computadora y desde tu celular"), this);
  _spinner = new IxaProgressSpinner(18, 2.4, ExportPalette::blue);
  // Index 2 lies between the header's texts and its close button.
  header->insertWidget(2, _spinner, 0, Qt::AlignVCenter);
  root->addLayout(header);

  // The two save buttons are created just for a card, so code that touches them has to test
  // `_card` first, as refreshSaveBox does.
  if (_card) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("saveBox"));
    ExportPalette::styleBox(box, _palette.raised, _palette.border);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(14, 12, 14, 12);
    boxLayout->setSpacing(10);
    QLabel* cardTitle = _palette.line(_card->title, 14, QFont::Bold, _palette.text);
    cardTitle->setObjectName(QStringLiteral("cardTitle"));
    boxLayout->addWidget(cardTitle);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    _saveExcel = ExportPalette::filledButton(QStringLiteral("Guardar Excel"), ExportPalette::green);
    _saveExcel->setObjectName(QStringLiteral("saveExcel"));
    _saveExcel->setIcon(QIcon(ExportIcons::pixmap(ExportIcon::spreadsheet, Qt::white, 18)));
    _savePdf = ExportPalette::filledButton(QStringLiteral("Guardar PDF"), ExportPalette::blue);
    _savePdf->setObjectName(QStringLiteral("savePdf"));
    _savePdf->setIcon(QIcon(ExportIcons::pixmap(ExportIcon::document, Qt::white, 18)));
    // The buttons stay enabled while a save runs, and a click in that time is dropped here.
    // saveCard repeats the test for itself.
    connect(_saveExcel, &QPushButton::clicked, this, [this] {
      if (!_isSaving) saveCard(false);
    });
    connect(_savePdf, &QPushButton::clicked, this, [this] {
      if (!_isSaving) saveCard(true);
    });
    buttons->addWidget(_saveExcel);
    buttons->addWidget(_savePdf);
    boxLayout->addLayout(buttons);
    root->addWidget(box);
  }

  _statusBox = new QWidget;
  _statusBox->setObjectName(QStringLiteral("statusBox"));
  auto* statusLayout = new QVBoxLayout(_statusBox);
  statusLayout->setContentsMargins(12, 8, 12, 8);
  _status = _palette.status(13, QFont::DemiBold, _palette.text);
  _status->setObjectName(QStringLiteral("status"));
  statusLayout->addWidget(_status);
  // The box takes no room in the layout until setStatus has a message to show.
  _statusBox->hide();
  root->addWidget(_statusBox);

  QScrollArea* scroll = _palette.scrollingList(QStringLiteral("fileList"), _list);
  root->addWidget(scroll, 1);

  // Connected after the spinner and the list layout exist, since rebuildList uses both. With
  // `this` as the receiver the connection ends when the dialog is destroyed.
  connect(&DesktopDropService::instance(), &DesktopDropService::changed, this, &IxaCloudHubModal::rebuildList);
  rebuildList();
  // The maximum size still applies: with 600 usable pixels the cap is 468, and that wins over 560.
  resize(kMaxWidth, 560);
}

// Keeps the widget of a file that is still listed and builds rows just for new ones, so a kept row
// retains its focus and state. The layout is then emptied, which deletes its items but not the
// widgets, and filled again in the service's order.
void IxaCloudHubModal::rebuildList() {
  _spinner->setVisible(DesktopDropService::instance().isLoadingHistory());
  const QList<IxaCloudFileItem> files = DesktopDropService::instance().cloudFiles();
  // Moves the old rows out and leaves `_rows` empty. What remains in `previous` after the loop is
  // no longer listed.
  QList<std::pair<IxaCloudFileItem, QWidget*>> previous = std::exchange(_rows, {});
  for (const IxaCloudFileItem& item : files) {
    // The whole item is compared, so an entry that no longer compares equal gets a new row, whose
    // labels and handlers hold the new data.
    const auto same = std::find_if(previous.begin(), previous.end(), [&item](const auto& row) { return row.first == item; });
    if (same != previous.end()) {
      _rows.append(*same);
      // A widget can stand in one place, so a reused row is taken out of the search. If the list
      // holds two equal items and one old row, the first takes that row and the second gets a new
      // one.
      previous.erase(same);
    } else {
      _rows.append({item, fileRow(item)});
    }
  }
  for (const auto& [item, row] : std::as_const(previous)) {
    // Later: a row's own button may be what led here.
    row->hide();
    row->deleteLater();
  }
  while (QLayoutItem* entry = _list->takeAt(0)) delete entry;
  // Built once and kept while the list stays empty, so repeated signals do not stack up several of
  // them.
  if (files.isEmpty() && !_emptyState) _emptyState = emptyState();
  if (!files.isEmpty() && _emptyState) {
    // Hidden at once because deleteLater waits for the event loop, and until then it would still
    // be drawn over the rows.
    _emptyState->hide();
    _emptyState->deleteLater();
    _emptyState = nullptr;
  }
  if (_emptyState) _list->addWidget(_emptyState);
  for (const auto& [item, row] : std::as_const(_rows)) {
    _list->addWidget(row);
    row->raise();  // children in list order, as readers of the dialog see them
  }
  // Takes up the spare height so that a few rows stay at the top. The previous stretch went when
  // the layout was emptied.
  _list->addStretch(1);
}

QWidget* IxaCloudHubModal::emptyState() {
  auto* empty = new QWidget;
  empty->setObjectName(QStringLiteral("emptyState"));
  auto* layout = new QVBoxLayout(empty);
  layout->setContentsMargins(12, 28, 12, 28);
  layout->setSpacing(8);
  layout->addWidget(ExportPalette::icon(ExportIcon::folder, ExportPalette::withAlpha(_palette.secondary, 150), 44), 0,
                    Qt::AlignHCenter);
  QLabel* title = _palette.paragraph(QStringLiteral("Aún no tienes archivos guardados"), 15, QFont::Bold, _palette.text);
  title->setAlignment(Qt::AlignHCenter);
  layout->addWidget(title);
  QLabel* hint = _palette.paragraph(QStringLiteral("Cuando descargues un PDF o Excel aparecerá aquí listo para abrir."), 13,
                                    QFont::Medium, _palette.secondary);
  hint->setAlignment(Qt::AlignHCenter);
  layout->addWidget(hint);
  return empty;
}

// Builds the row from one snapshot of the item. Nothing updates it in place; rebuildList replaces
// it when the item differs.
QWidget* IxaCloudHubModal::fileRow(const IxaCloudFileItem& item) {
  const bool pdf = item.isPdf();
  const QColor accent = pdf ? ExportPalette::blue : ExportPalette::green;
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("fileRow"));
  ExportPalette::styleBox(row, _palette.raised, _palette.border, 12);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(12, 10, 10, 10);
  layout->setSpacing(10);
  layout->addWidget(ExportPalette::iconTile(pdf ? ExportIcon::document : ExportIcon::spreadsheet, accent, 36));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(_palette.line(item.reportTitle, 13.5, QFont::Bold, _palette.text));
  QString detail = (pdf ? QStringLiteral("PDF") : QStringLiteral("Excel")) + QStringLiteral(" · ") + placeOf(item);
  // A refused file says so in its detail line and has its open button disabled, while sharing
  // stays available.
  if (item.isRefused) detail += QStringLiteral(" · No descargable");
  QLabel* detailLabel = _palette.line(detail, 12, QFont::Medium, _palette.secondary);
  detailLabel->setObjectName(QStringLiteral("fileDetail"));
  texts->addWidget(detailLabel);
  layout->addLayout(texts, 1);

  QPushButton* open = ExportPalette::filledButton(QStringLiteral("Abrir"), accent);
  open->setObjectName(QStringLiteral("openFile"));
  open->setEnabled(!item.isRefused);
  // The item is captured by copy, because the list it came from is a local of rebuildList and is
  // gone before a click.
  connect(open, &QPushButton::clicked, this, [this, item] { openFile(item); });
  layout->addWidget(open);
  QPushButton* share = ExportPalette::filledButton(QString(), kWhatsAppGreen);
  share->setObjectName(QStringLiteral("shareFile"));
  share->setToolTip(QStringLiteral("Enviar por WhatsApp"));
  // The button shows an icon without text, so a screen reader needs this name.
  share->setAccessibleName(QStringLiteral("WhatsApp"));
  share->setIcon(QIcon(ExportIcons::pixmap(ExportIcon::chat, Qt::white, 18)));
  share->setFixedWidth(44);
  connect(share, &QPushButton::clicked, this, [this, item] { shareFile(item); });
  layout->addWidget(share);
  return row;
}

// The origin is tested first, so a file from the phone is described that way even if a local copy
// exists. A recorded path whose file has since been moved or deleted counts as being in the cloud.
QString IxaCloudHubModal::placeOf(const IxaCloudFileItem& item) {
  if (item.isFromPhone()) return QStringLiteral("Enviado desde tu celular");
  if (item.localFilePath.isEmpty() || !QFileInfo::exists(item.localFilePath)) return QStringLiteral("En la nube");
  // A result filled in just for its wording: savedPlace() then names the folder here as it does in
  // the status after a save.
  ExportResult copy;
  copy.fallbackFolder = ReportExportService::instance().folderOutsideTheDesktop(item.localFilePath);
  return QStringLiteral("En ") + copy.savedPlace();
}

void IxaCloudHubModal::refreshSaveBox() {
  if (!_card) return;
  _saveExcel->setText(_isSaving ? QStringLiteral("Guardando...") : QStringLiteral("Guardar Excel"));
  _savePdf->setText(_isSaving ? QStringLiteral("Guardando...") : QStringLiteral("Guardar PDF"));
}

// No message hides the box, in which case the outcome has no visible effect.
void IxaCloudHubModal::setStatus(std::optional<QString> message, ExportPalette::Outcome outcome) {
  _statusMessage = std::move(message);
  _status->setStatus(_statusMessage.value_or(QString()));
  ExportPalette::styleStatusBox(_statusBox, outcome);
  _statusBox->setVisible(_statusMessage.has_value());
}

QCoro::Task<void> IxaCloudHubModal::saveCard(bool asPdf) {
  if (!_card || _isSaving) co_return;
  // Taken before the wait, as it becomes null when the dialog is destroyed.
  QPointer<IxaCloudHubModal> self(this);
  // Set before the wait so that a second click finds it, and cleared after the wait whether the
  // save succeeded or not.
  _isSaving = true;
  // Removes the previous save's message, which would otherwise stand beside "Guardando...".
  setStatus(std::nullopt, ExportPalette::Outcome::done);
  refreshSaveBox();
  const UserProfile profile = ProfileService::instance().profile();
  // One write: the Desktop copy the push makes is the saved file.
  const ExportResult result = co_await DesktopDropService::instance().sendCardToDesktop(
      profile.currentEstablishment, *_card, profile.company.name, asPdf ? QStringLiteral("pdf") : QStringLiteral("xlsx"));
  // The save itself may have finished; there is just no dialog left to report it.
  if (!self) co_return;
  _isSaving = false;
  refreshSaveBox();
  const ExportPalette::Outcome outcome = ExportPalette::outcomeOf(result);
  if (!result.success) {
    setStatus(result.message, outcome);
  } else if (!result.notOpened.isEmpty()) {
    setStatus(result.notOpened, outcome);
  } else {
    setStatus((asPdf ? QStringLiteral("✅ PDF guardado en ") : QStringLiteral("✅ Excel guardado en ")) + result.savedPlace(),
              outcome);
  }
}

// The item is a parameter by value, so the coroutine owns its copy. The row that was clicked, and
// the handler's copy with it, can be deleted by a rebuild during the wait.
QCoro::Task<void> IxaCloudHubModal::openFile(IxaCloudFileItem item) {
  QPointer<IxaCloudHubModal> self(this);
  const ExportResult result = co_await DesktopDropService::instance().downloadCloudFileToDesktop(item);
  if (!self) co_return;
  const ExportPalette::Outcome outcome = ExportPalette::outcomeOf(result);
  if (!result.success) {
    setStatus(result.message, outcome);
  } else {
    // A reason for not opening takes the place of the "Abriendo" line, in the amber that outcomeOf
    // chose for it.
    setStatus(result.notOpened.isEmpty() ? QStringLiteral("✅ Abriendo ") + item.reportTitle + QStringLiteral("...") : result.notOpened,
              outcome);
  }
}

// The message is composed from the item and company name before the wait, and the item is held by
// value for the same reason as in openFile.
QCoro::Task<void> IxaCloudHubModal::shareFile(IxaCloudFileItem item) {
  QPointer<IxaCloudHubModal> self(this);
  const QString company = ProfileService::instance().profile().company.name;
  const OpenOutcome opened = co_await ReportExportService::instance().launchWhatsAppMessage(CardShareText::cloudFileMessage(item, company));
  // Success leaves the status box as it was; a message appears just when the launch reports a
  // failure and the dialog is still there.
  if (self && !opened) self->setStatus(opened.message, ExportPalette::Outcome::notOpened);
}
