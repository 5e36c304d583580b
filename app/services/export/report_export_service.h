#pragma once
// Turns answer cards into files on this computer and hands files and links to the system: file
// names, the Desktop folder and its fallbacks, saving, opening, WhatsApp links and the export
// entry points. Nothing here throws: every failure is an ExportResult with a Spanish message.
#include "models/chat_message.h"
#include "models/export_result.h"
#include "models/open_outcome.h"
#include "services/export/sale_document_pdf.h"
#include "services/export/stored_zip_archive.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <optional>

// A folder files may be written to, and whether it is the user's Desktop.
struct ExportFolder {
  QString path;
  bool isDesktop = false;
};

// What a save does to a file of the same name: one of our exports of the same document replaces
// it; a file from elsewhere (received from the phone, downloaded) is kept beside it as "name (2)".
enum class SameName { replace, keepBoth };

// Where a save put its bytes, or why it could not.
struct SavedFile {
  QString path;
  QString fileName;
  ExportFolder folder;
  QString error;

  bool ok() const { return error.isEmpty(); }
};

class ReportExportService {
 public:
  static ReportExportService& instance();

  ReportExportService(const ReportExportService&) = delete;
  ReportExportService& operator=(const ReportExportService&) = delete;

  // File names: "Korvalis_", "Grafico_" or "Reporte_" + the sanitised title + the time tag; a
  // sale document is "Comprobante_" or "Ticket_" + its number, without a tag. A title or number
  // too long for the file system is cut; the tag and the extension stay.
  QString buildExcelFileName(const InsightCardModel& card) const;
  QString buildPdfFileName(const InsightCardModel& card, const QString& format = QStringLiteral("a4")) const;
  QString buildImageFileName(const InsightCardModel& card) const;
  // Local time as yyyyMMdd_HHmmss.
  QString _timestampTag() const;
  // Accented letters as their plain letters; ASCII letters, digits, "_", "-" and blanks kept; blank runs
  // become "_"; "Reporte_Ixa" when empty.
  static QString _sanitizeFileName(const QString& text);
  // Whether the card is a sale document: its data is a map with at least one entry. An empty map
  // is read as an ordinary card, so its figures and table are never lost.
  static bool hasSaleDocument(const InsightCardModel& card);

  // The first Desktop candidate that exists, else the fallback folder; nothing is created.
  QCoro::Task<QString> resolveDesktopDir() const;
  // The downloads folder when it exists, else the system's temporary folder.
  QCoro::Task<QString> _resolveDownloadsDir() const;
  ExportFolder exportFolder() const;
  // The folder of a file, as messages name it, when that folder is not one of the Desktop folders.
  std::optional<QString> folderOutsideTheDesktop(const QString& filePath) const;

  // Writes into the Desktop folder, or the fallback folder when that fails (characters files cannot
  // carry become "_", a name too long is cut), and opens the file; the message names the folder used,
  // `notOpened` says when the file did not open.
  QCoro::Task<ExportResult> saveBytesToWindowsDesktop(QByteArray bytes, QString fileName,
                                                      SameName sameName = SameName::keepBoth);
  // Writes into the Desktop folder, or the fallback folder when that fails; opens nothing.
  QCoro::Task<SavedFile> _saveBytesCrossPlatform(QByteArray bytes, QString fileName, SameName sameName);
  // Every opening below is handed to the system's opener on a thread of its own, so the window goes
  // on while the system answers, and ends in an outcome whose refusal says, in the user's words, what
  // did not open and where the file still is, for the place that was pressed to show.
  // Opens a path with its default program.
  QCoro::Task<OpenOutcome> _openFileOnWindows(QString path);
  // Opens a file this service wrote; refused for a failed result or any other path.
  QCoro::Task<OpenOutcome> openExportedFile(ExportResult result);
  // Opens an http, https or mailto link; refused for a blank or disallowed link.
  QCoro::Task<OpenOutcome> openUrlInBrowser(QString url);
  // Opens WhatsApp's click-to-chat link with the text, to the phone's digits when there are any.
  QCoro::Task<OpenOutcome> launchWhatsAppMessage(QString message, std::optional<QString> phone = std::nullopt);
  static QString whatsAppLink(const QString& message, const QString& phone);

  // The card as an XLSX workbook (the name is historical: no comma-separated file is written).
  QCoro::Task<ExportResult> exportCardToCsv(QString establishmentName, InsightCardModel card, QString companyName,
                                            bool autoOpen = true);

  // The card as an A4 report PDF; a sale document goes to exportVoucherPdf in A4.
  QCoro::Task<ExportResult> exportCardToPdf(QString establishmentName, InsightCardModel card, QString companyName,
                                            std::optional<QString> summaryText = std::nullopt, bool autoOpen = true);
  // A sale document as the 80 mm ticket ("ticket80") or the A4 page (any other format).
  QCoro::Task<ExportResult> exportVoucherPdf(QString establishmentName, InsightCardModel card, QString companyName,
                                             QString format, bool autoOpen = true);
  // The platform's own PDF link of a sale document in that format, when the card carries one.
  static std::optional<QString> voucherPdfLink(const InsightCardModel& card, const QString& format);
  // The card as the PNG infographic; never opened.
  QCoro::Task<ExportResult> exportCardToPngImage(QString establishmentName, InsightCardModel card, QString companyName);

  QCoro::Task<QByteArray> buildPdfBytes(QString establishmentName, InsightCardModel card, QString companyName,
                                        std::optional<QString> summaryText) const;
  // Laid out and written on a worker, as the workbook is: a table of 170,000 rows takes seconds.
  QCoro::Task<QByteArray> _buildNativePdfBytes(QString establishmentName, InsightCardModel card, QString companyName,
                                               std::optional<QString> summaryText) const;
  // The platform's copy when the card links to one that qualifies, else the locally drawn document.
  QCoro::Task<SaleDocumentPdf::Output> resolveVoucherPdfBytes(QString establishmentName, InsightCardModel card,
                                                              QString companyName, QString format) const;
  // Empty when the encoder gives nothing. Painted on a worker, as the workbook is built: a card of
  // 100,000 points or rows would hold the window for a second or more.
  QCoro::Task<QByteArray> _buildExecutiveChartPngBytes(QString establishmentName, InsightCardModel card,
                                                       QString companyName) const;
  QCoro::Task<QByteArray> buildExcelBytes(QString establishmentName, InsightCardModel card, QString companyName) const;
  static QByteArray _buildZipArchive(const ZipEntries& entries) { return StoredZipArchive::build(entries); }
  static quint32 _crc32(const QByteArray& bytes) { return StoredZipArchive::crc32(bytes); }
  // The one colour rule of chart series, as ARGB.
  static quint32 resolveVibrantChartColor(const QString& label, int index);

 private:
  ReportExportService() = default;

  // What an entry point reports: its words for success, failure and the log line. A success that
  // names the place says "Guardado en tu Escritorio: " or the folder the file really went to.
  struct EntryWords {
    QString success;
    QString logLine;
    QString failure;
    bool namesPlace = false;
  };
  // Saves the writer's bytes, or reports the writer's error.
  QCoro::Task<ExportResult> saveExport(QString fileName, QByteArray bytes, QString writerError, bool open,
                                       EntryWords words);

  // Canonical paths of the files written in this run; only these are opened on request.
  QSet<QString> _writtenFiles;
};
