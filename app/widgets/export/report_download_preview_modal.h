#pragma once
// Confirms a card's download and shows what went into the file: the picture for an image, else the
// summary, the figures, a compact chart and the first table rows; opens the file or shares the card.
#include "models/chat_message.h"
#include "models/export_result.h"
#include "models/open_outcome.h"
#include "widgets/export/report_preview_model.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <optional>

class PathStatusLabel;
class QLabel;

class ReportDownloadPreviewModal : public QDialog {
  Q_OBJECT

 public:
  static QCoro::Task<void> show(QWidget* context, InsightCardModel card, QString kindLabel,
                                std::optional<QString> summaryText, ExportResult result);
  using QDialog::show;

  ReportDownloadPreviewModal(InsightCardModel card, const QString& kindLabel, std::optional<QString> summaryText,
                             ExportResult result, QWidget* parent = nullptr);

  // The WhatsApp text of "Enviar por WhatsApp".
  QString shareText() const;

 private:
  QWidget* textPreview();
  QWidget* imagePreview() const;
  QWidget* chartBlock(const ReportPreviewModel::Chart& chart) const;
  // The chart of a long series, worked out on a worker, in `place` once it is ready.
  QCoro::Task<void> showChartOffThread(QWidget* place);
  // Shows why a file or WhatsApp did not open under the buttons; an empty message hides the box.
  void showNotOpened(const QString& message);
  QCoro::Task<void> tellIfNotOpened(QCoro::Task<OpenOutcome> opening);

  InsightCardModel _card;
  std::optional<QString> _summaryText;
  ExportResult _result;
  QString _companyName;
  QString _establishmentName;
  QWidget* _notOpenedBox = nullptr;
  PathStatusLabel* _notOpened = nullptr;
};
