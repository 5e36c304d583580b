#pragma once
// The bar under an answer card: a summary of the formats on offer and "Compartir", both opening
// the share sheet; after each save a status line under the bar and the download preview.
#include "models/chat_message.h"
#include "models/export_result.h"
#include "widgets/export/card_toolbar_model.h"
#include "widgets/export/export_palette.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

class ElidedLabel;
class QLabel;

class OmnichannelCardToolbar : public QWidget {
  Q_OBJECT

 public:
  // `onActionExecuted` is kept for the response panel; no action of the toolbar calls it.
  explicit OmnichannelCardToolbar(InsightCardModel card, std::function<void(const QString&)> onActionExecuted = {},
                                  QWidget* parent = nullptr);

  std::optional<QString> statusLine() const { return _statusLine; }
  ExportPalette::Outcome statusOutcome() const { return _statusOutcome; }
  // A bar rebuilt for a new look carries over what the old one said. The line's colour follows
  // `outcome`.
  void setStatusLine(const QString& text, ExportPalette::Outcome outcome);
  bool isVoucherCard() const { return CardToolbarModel::isVoucherCard(_card); }
  // The card the bar's actions take.
  QCoro::Task<InsightCardModel> card() const;
  // What makes the card an action takes; it may wait for a worker.
  using ExportedCard = std::function<QCoro::Task<InsightCardModel>()>;
  // The same card under another chart choice: the bar, its status line and any running action stay.
  // Given `exported`, the card the actions take is made by it when one needs it (making it may walk
  // every row of the card), and `card` gives the bar its look.
  void setCard(InsightCardModel card, ExportedCard exported = {});

  // Pop sound, then the share sheet; the chosen action starts once it has closed.
  QCoro::Task<void> _openShareActionsSheet();
  // One of the sheet's actions, as a tap on its option starts it.
  QCoro::Task<void> runAction(CardToolbarModel::Action action);

  // Tests look at previews instead of opening them.
  using PreviewOpener = std::function<QCoro::Task<void>(QWidget* context, InsightCardModel card, QString kindLabel,
                                                        std::optional<QString> summary, ExportResult result)>;
  static void setPreviewOpenerForTests(PreviewOpener opener);

 private:
  QCoro::Task<void> _shareWhatsApp();
  // PDF or Excel: written on the Desktop, opened and pushed to the cloud store in one step.
  QCoro::Task<void> _downloadWithPush(CardToolbarModel::Action action);
  QCoro::Task<void> _downloadTicketPdf();
  QCoro::Task<void> _downloadImage();
  QCoro::Task<void> _openMyFilesModal();
  // Status line and preview, when the toolbar is still on screen.
  // `card` is the one the action exported.
  QCoro::Task<void> report(CardToolbarModel::Action action, ExportResult result, InsightCardModel card);

  InsightCardModel _card;
  ExportedCard _exported;
  std::function<void(const QString&)> _onActionExecuted;
  std::optional<QString> _statusLine;
  ExportPalette::Outcome _statusOutcome = ExportPalette::Outcome::done;
  ElidedLabel* _caption = nullptr;
  PathStatusLabel* _status = nullptr;
};
