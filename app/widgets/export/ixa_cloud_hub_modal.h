#pragma once
// "Mis Archivos": the user's cloud files with a button to open each on this computer and one to
// share its link, and, when opened from an answer card, buttons to save that card on the Desktop
// and in the cloud. Follows the cloud file service: a change rebuilds only the rows whose file
// changed.
#include "models/chat_message.h"
#include "models/ixa_cloud_file_item.h"
#include "widgets/export/export_palette.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <optional>
#include <utility>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;
class IxaProgressSpinner;

class IxaCloudHubModal : public QDialog {
  Q_OBJECT

 public:
  // Pop sound, every file marked read, a listing started, then the dialog until it closes.
  static QCoro::Task<void> show(QWidget* context, std::optional<InsightCardModel> card);
  using QDialog::show;

  explicit IxaCloudHubModal(std::optional<InsightCardModel> card, QWidget* parent = nullptr);

  bool isSaving() const { return _isSaving; }
  std::optional<QString> statusMessage() const { return _statusMessage; }

  // Saves the card as Excel or PDF on the Desktop and pushes it to the cloud store.
  QCoro::Task<void> saveCard(bool asPdf);
  // Opens the file's Desktop copy, downloading it first when there is none.
  QCoro::Task<void> openFile(IxaCloudFileItem item);
  // The file's link on WhatsApp; the status line says when WhatsApp did not open.
  QCoro::Task<void> shareFile(IxaCloudFileItem item);
  // Where a row says the file is: sent from the phone, on the Desktop, in the folder a save fell
  // back to, or only in the cloud when this computer holds no copy.
  static QString placeOf(const IxaCloudFileItem& item);

 private:
  void rebuildList();
  void refreshSaveBox();
  // The box's tint follows `outcome`, never the message's words.
  void setStatus(std::optional<QString> message, ExportPalette::Outcome outcome);
  QWidget* fileRow(const IxaCloudFileItem& item);
  QWidget* emptyState();

  std::optional<InsightCardModel> _card;
  ExportPalette _palette;
  bool _isSaving = false;
  std::optional<QString> _statusMessage;
  IxaProgressSpinner* _spinner = nullptr;
  QPushButton* _saveExcel = nullptr;
  QPushButton* _savePdf = nullptr;
  PathStatusLabel* _status = nullptr;
  QWidget* _statusBox = nullptr;
  QVBoxLayout* _list = nullptr;
  QWidget* _emptyState = nullptr;
  // The rows in list order, each with the file it shows.
  QList<std::pair<IxaCloudFileItem, QWidget*>> _rows;
};
