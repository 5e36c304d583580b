/*
 * Builds the bar under an answer card and runs its share and save actions as coroutines. A tap on
 * the summary or the button opens the share sheet, and the choice made there goes through
 * runAction() to one handler. Handlers take their card from card(), so a setCard() made before
 * that point counts, and those that write a file end in report(), which sets the status line and
 * opens the preview. The bar may be destroyed during a wait, so a handler that needs it afterwards
 * checks a QPointer first.
 */
#include "widgets/export/omnichannel_card_toolbar.h"

#include "services/export/desktop_drop_service.h"
#include "services/export/report_export_service.h"
#include "services/session/profile_service.h"
#include "services/speech/audio_service.h"
#include "theme/ixa_theme.h"
#include "widgets/common/fresh_control_guard.h"
#include "widgets/common/ixa_modal.h"
#include "widgets/common/path_status_label.h"
#include "widgets/export/card_share_sheet.h"
#include "widgets/export/card_share_text.h"
#include "widgets/export/elided_label.h"
#include "widgets/export/export_palette.h"
#include "widgets/export/ixa_cloud_hub_modal.h"
#include "widgets/export/report_download_preview_modal.h"
#include "widgets/export/tap_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using CardToolbarModel::Action;

namespace {

// One opener shared by all toolbars, created at the first call. It is returned by reference so
// that the setter below can replace it in place.
OmnichannelCardToolbar::PreviewOpener& previewOpener() {
  static OmnichannelCardToolbar::PreviewOpener opener;
  return opener;
}


}  // namespace

// Passing an empty opener brings the real preview back, because report() uses the replacement only
// when one is set.
void OmnichannelCardToolbar::setPreviewOpenerForTests(PreviewOpener opener) { previewOpener() = std::move(opener); }

OmnichannelCardToolbar::OmnichannelCardToolbar(InsightCardModel card, std::function<void(const QString&)> onActionExecuted,
                                               QWidget* parent)
    : QWidget(parent), _card(std::move(card)), _onActionExecuted(std::move(onActionExecuted)) {
  setObjectName(QStringLiteral("cardToolbar"));
  const ExportPalette palette = ExportPalette::current();
  const bool voucher = isVoucherCard();
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 6, 0, 2);
  root->setSpacing(4);

  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  // The summary and the button start the same coroutine and drop its task; it runs on by itself
  // after the tap handler returns.
  auto* summary = new TapArea([this] { _openShareActionsSheet(); });
  summary->setObjectName(QStringLiteral("formatSummary"));
  auto* summaryLayout = new QHBoxLayout(summary);
  summaryLayout->setContentsMargins(0, 0, 0, 0);
  summaryLayout->setSpacing(4);
  summaryLayout->addWidget(ExportPalette::icon(ExportIcon::pdf, QColor(0xEF, 0x44, 0x44), 16));
  summaryLayout->addWidget(ExportPalette::icon(voucher ? ExportIcon::receipt : ExportIcon::table, ExportPalette::green, 16));
  summaryLayout->addWidget(ExportPalette::icon(ExportIcon::chat, QColor(0x22, 0xC5, 0x5E), 16));
  summaryLayout->addSpacing(4);
  _caption = palette.line(CardToolbarModel::caption(_card), 12, QFont::DemiBold, palette.secondary);
  _caption->setObjectName(QStringLiteral("caption"));
  // The caption takes the spare width inside the summary, and the summary takes it in the row, so
  // the button keeps its natural size.
  summaryLayout->addWidget(_caption, 1);
  row->addWidget(summary, 1);

  auto* share = new QPushButton(QStringLiteral("Compartir"));
  share->setObjectName(QStringLiteral("shareButton"));
  share->setCursor(Qt::PointingHandCursor);
  share->setFont(IxaTheme::font(12.5, QFont::Bold));
  share->setIcon(QIcon(ExportIcons::pixmap(ExportIcon::share, ExportPalette::blue, 16)));
  share->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; border-radius: 14px;"
                                      " padding: 4px 12px; }")
                           .arg(ExportPalette::blue.name(),
                                palette.dark ? QStringLiteral("rgba(59,130,246,40)") : QStringLiteral("rgba(59,130,246,22)"),
                                QStringLiteral("rgba(59,130,246,90)")));
  // The share sheet closes under the pointer on a tap, half way through a double click.
  FreshControlGuard::watch(share);
  connect(share, &QPushButton::clicked, this, [this] { _openShareActionsSheet(); });
  row->addWidget(share);
  root->addLayout(row);

  // Hidden until the first setStatusLine(), so a bar with nothing to report takes no room for it.
  _status = palette.status(11.5, QFont::DemiBold, palette.secondary);
  _status->setObjectName(QStringLiteral("statusLine"));
  _status->hide();
  root->addWidget(_status);
}

namespace {

// Takes the card by value so that the coroutine holds its own copy, whatever setCard() does to
// _card meanwhile.
QCoro::Task<InsightCardModel> given(InsightCardModel card) { co_return card; }

}  // namespace

// With no maker set, the stored card is wrapped in a task, so callers wait in the same way for
// both kinds.
QCoro::Task<InsightCardModel> OmnichannelCardToolbar::card() const { return _exported ? _exported() : given(_card); }

// Leaving out `exported` clears an earlier maker, and actions then take _card itself. An action
// that already has its card keeps that copy.
void OmnichannelCardToolbar::setCard(InsightCardModel card, ExportedCard exported) {
  _card = std::move(card);
  _exported = std::move(exported);
  _caption->setFullText(CardToolbarModel::caption(_card));
}

// Text and outcome are also kept as fields, because statusLine() and statusOutcome() answer from
// them and not from the label.
void OmnichannelCardToolbar::setStatusLine(const QString& text, ExportPalette::Outcome outcome) {
  _statusLine = text;
  _statusOutcome = outcome;
  _status->setStatus(text);
  // A copy of the label's palette is changed and set back, so its other colours stay. The colour
  // is looked up at this call; a later theme change does not reach it.
  QPalette colours = _status->palette();
  colours.setColor(QPalette::WindowText, ExportPalette::current().wordsFor(outcome));
  _status->setPalette(colours);
  _status->show();
}

QCoro::Task<void> OmnichannelCardToolbar::_openShareActionsSheet() {
  QPointer<OmnichannelCardToolbar> self(this);
  co_await AudioService::instance().playPop();
  if (!self) co_return;
  const InsightCardModel card = co_await this->card();
  if (!self) co_return;
  auto* sheet = new CardShareSheet(card);
  // The choice is read as the sheet closes; it deletes itself right after.
  auto chosen = std::make_shared<std::optional<Action>>();
  // The shared optional outlives the sheet, so the choice can still be read after the wait. With
  // the toolbar as receiver, the handler is not run once the toolbar is gone.
  connect(sheet, &QDialog::finished, this, [sheet, chosen] { *chosen = sheet->choice(); });
  co_await IxaModal::runOverBackdrop(sheet, this, IxaOverlaySheet::Edge::bottom);
  if (!self || !*chosen) co_return;
  // Not awaited: this coroutine ends while the action goes on. The action asks card() again, so a
  // setCard() made while the sheet was open decides what is exported, not the card the sheet was
  // built with.
  runAction(**chosen);
}

QCoro::Task<void> OmnichannelCardToolbar::runAction(Action action) {
  switch (action) {
    case Action::whatsApp:
      co_await _shareWhatsApp();
      break;
    case Action::pdf:
    case Action::excel:
      co_await _downloadWithPush(action);
      break;
    case Action::ticket:
      co_await _downloadTicketPdf();
      break;
    case Action::image:
      co_await _downloadImage();
      break;
    case Action::myFiles:
      co_await _openMyFilesModal();
      break;
  }
}

// The voucher test below uses the local card and not the member isVoucherCard(), because the
// toolbar may be gone by then and the message is still sent.
QCoro::Task<void> OmnichannelCardToolbar::_shareWhatsApp() {
  QPointer<OmnichannelCardToolbar> self(this);
  const InsightCardModel card = co_await this->card();
  co_await AudioService::instance().playPop();
  const UserProfile profile = ProfileService::instance().profile();
  QString message;
  if (CardToolbarModel::isVoucherCard(card)) {
    // Dereferencing voucherData relies on isVoucherCard() being true only for cards that carry it.
    message = CardShareText::voucherMessage(*card.voucherData, profile.company.name);
  } else {
    // Other cards are pushed as a PDF before the text is written, since the message takes the
    // push's remoteUrl.
    const ExportResult pushed = co_await DesktopDropService::instance().sendCardToDesktop(
        profile.currentEstablishment, card, profile.company.name, QStringLiteral("pdf"));
    message = CardShareText::toolbarCardMessage(card, profile.company.name, profile.currentEstablishment, pushed.remoteUrl);
  }
  const OpenOutcome opened = co_await ReportExportService::instance().launchWhatsAppMessage(message);
  // A successful opening leaves the earlier status line as it was.
  if (self && !opened) self->setStatusLine(opened.message, ExportPalette::Outcome::notOpened);
}

QCoro::Task<void> OmnichannelCardToolbar::_downloadWithPush(Action action) {
  QPointer<OmnichannelCardToolbar> self(this);
  const InsightCardModel card = co_await this->card();
  co_await AudioService::instance().playDownload();
  const UserProfile profile = ProfileService::instance().profile();
  // One write: the push's Desktop copy is the saved file, opened once.
  ExportResult result = co_await DesktopDropService::instance().sendCardToDesktop(
      profile.currentEstablishment, card, profile.company.name,
      action == Action::pdf ? QStringLiteral("pdf") : QStringLiteral("xlsx"));
  // A missing link and an empty one are treated alike: a successful save with remoteUrl "" gets
  // the A4 voucher link, one with a link keeps it, and a failed save is left untouched.
  if (result.success && (!result.remoteUrl || result.remoteUrl->isEmpty())) {
    result.remoteUrl = ReportExportService::voucherPdfLink(card, QStringLiteral("a4"));
  }
  // The file has been written by now; without the toolbar just the status line and the preview are
  // skipped.
  if (self) co_await self->report(action, result, card);
}

QCoro::Task<void> OmnichannelCardToolbar::_downloadTicketPdf() {
  QPointer<OmnichannelCardToolbar> self(this);
  const InsightCardModel card = co_await this->card();
  co_await AudioService::instance().playDownload();
  const UserProfile profile = ProfileService::instance().profile();
  // Unlike the PDF and Excel path, the result goes to report() as it came, with no link filled in.
  const ExportResult result = co_await ReportExportService::instance().exportVoucherPdf(
      profile.currentEstablishment, card, profile.company.name, QStringLiteral("ticket80"));
  if (self) co_await self->report(Action::ticket, result, card);
}

QCoro::Task<void> OmnichannelCardToolbar::_downloadImage() {
  QPointer<OmnichannelCardToolbar> self(this);
  const InsightCardModel card = co_await this->card();
  co_await AudioService::instance().playDownload();
  const UserProfile profile = ProfileService::instance().profile();
  const ExportResult result =
      co_await ReportExportService::instance().exportCardToPngImage(profile.currentEstablishment, card, profile.company.name);
  if (self) co_await self->report(Action::image, result, card);
}

// Runs up to the preview without waiting, so the caller's check that the toolbar exists still
// holds for the status line. The order of the cases matters: a failure comes first, then a file
// saved but not opened, then plain success. With success true and notOpened set, the line shows
// notOpened and the preview still opens.
QCoro::Task<void> OmnichannelCardToolbar::report(Action action, ExportResult result, InsightCardModel card) {
  const bool voucher = isVoucherCard();
  // A file saved but not opened says so, and where it is.
  setStatusLine(!result.success                ? result.message
                : !result.notOpened.isEmpty() ? result.notOpened
                                              : CardToolbarModel::successStatus(action, voucher, result.savedPlace()),
                ExportPalette::outcomeOf(result));
  // The preview tells of a saved file and opens it: with none saved, the status line says why.
  if (!result.success) co_return;
  // The wording follows the bar's current card, while the preview gets the exported one. Nothing
  // after the wait below touches the toolbar.
  const QString kindLabel = CardToolbarModel::previewKindLabel(action, voucher);
  if (previewOpener()) {
    co_await previewOpener()(this, card, kindLabel, card.subtitle, result);
  } else {
    co_await ReportDownloadPreviewModal::show(this, card, kindLabel, card.subtitle, result);
  }
}

QCoro::Task<void> OmnichannelCardToolbar::_openMyFilesModal() {
  QPointer<OmnichannelCardToolbar> self(this);
  co_await AudioService::instance().playPop();
  if (!self) co_return;
  const InsightCardModel card = co_await this->card();
  if (!self) co_return;
  // The card is passed along so that the dialog can offer to save it.
  co_await IxaCloudHubModal::show(this, card);
}
