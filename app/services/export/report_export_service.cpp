/*
 * Turns a card into a workbook, a PDF or a picture, saves it in a folder the user can find and may
 * open it. The contents are built on worker threads, then go through saveExport to a single writer
 * thread, and openings go through another single thread, so the caller's thread just awaits.
 * Saving tries the preferred folder and then a fallback, and remembers each written file in
 * `_writtenFiles`, which is what later allows openExportedFile to open it. A failure to save makes
 * the export fail, while a failure to open is reported beside a successful save. Links take their
 * own path, past a check of the address or, for messages, built here.
 */
#include "services/export/report_export_service.h"

#include "core/chart_colors.h"
#include "core/clock.h"
#include "core/debug_log.h"
#include "core/ecma_pattern.h"
#include "core/json.h"
#include "platform/export_folders.h"
#include "platform/file_commit.h"
#include "platform/file_name_fit.h"
#include "platform/system_opener.h"
#include "core/app_settings.h"
#include "services/export/pdf_copy_download.h"
#include "services/export/pdf_report.h"
#include "services/export/sale_document.h"
#include "services/export/png_infographic.h"
#include "services/export/xlsx_workbook.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace {

const QString kClassName = QStringLiteral("ReportExportService");

// Plain functions, not coroutines: what the worker runs holds its own copies.
QFuture<QByteArray> workbookOnWorker(const QString& establishment, const InsightCardModel& card, const QString& company,
                                     const QDateTime& now) {
  // Runs on Qt's shared thread pool, so several builds may overlap; just the writing and the
  // opening are put in line.
  return QtConcurrent::run([=] { return XlsxWorkbook::build(establishment, card, company, now); });
}

QFuture<QByteArray> reportOnWorker(const QString& establishment, const InsightCardModel& card, const QString& company,
                                   const std::optional<QString>& summary, const QDateTime& now) {
  return QtConcurrent::run([=] { return PdfReport::build(establishment, card, company, summary, now); });
}

QFuture<SaleDocumentPdf::Output> saleDocumentOnWorker(const QString& establishment, const InsightCardModel& card,
                                                      const QString& company, const QDateTime& now, const QString& webUrl,
                                                      const QString& format) {
  // Reading the card into a sale document happens inside the lambda too, so neither step runs on
  // the caller's thread.
  return QtConcurrent::run(
      [=] { return SaleDocumentPdf::build(SaleDocument::fromCard(establishment, card, company, now, webUrl), format); });
}

QFuture<QByteArray> pictureOnWorker(const QString& establishment, const InsightCardModel& card, const QString& company,
                                    const QDateTime& now) {
  // Painting away from the window's thread works because the target is a QImage; a QPixmap would
  // not allow it.
  return QtConcurrent::run([=] { return PngInfographic::encode(PngInfographic::paint(establishment, card, company, now)); });
}
const QString kWhatsAppAddress = QStringLiteral("https://wa.me");

QString twoDigits(int value) { return QString::number(value).rightJustified(2, u'0'); }

QString joined(const QString& folder, const QString& name) { return QDir(folder).filePath(name); }

// "name.ext", "name (2).ext", "name (3).ext", ...: the first that is not taken in the folder.
QString freeName(const QString& folder, const QString& name) {
  if (!QFileInfo::exists(joined(folder, name))) return name;
  const QString extension = FileNameFit::extension(name);
  const QString stem = name.chopped(extension.size());
  for (int n = 2;; ++n) {
    // The number goes in as part of the ending, together with the extension, so that both survive
    // when a long stem is cut. With "venta.pdf" and "venta (2).pdf" taken, the result is "venta
    // (3).pdf".
    const QString candidate = FileNameFit::fitted(stem, QStringLiteral(" (") + QString::number(n) + u')' + extension);
    if (!QFileInfo::exists(joined(folder, candidate))) return candidate;
  }
}

// `filePath` stays empty, which openExportedFile reads as nothing to open.
ExportResult failed(const QString& fileName, const QString& message) {
  ExportResult result;
  result.fileName = fileName;
  result.message = message;
  return result;
}

// `lead` comes before the file name; a lead of "Guardado en " names the folder the file is in.
ExportResult saved(const SavedFile& file, const QString& lead) {
  ExportResult result;
  result.success = true;
  result.filePath = file.path;
  result.fileName = file.fileName;
  // The folder is filled in just when the file landed off the desktop, so its presence tells the
  // two cases apart.
  if (!file.folder.isDesktop) result.fallbackFolder = QDir::toNativeSeparators(file.folder.path);
  result.message = lead + file.fileName;
  return result;
}

// The words of every press the system's programs did not take, one set for every place that opens.
OpenOutcome linkNotOpened(const QUrl& link) {
  // Mail links are answered with advice about a mail program; any other scheme gets the browser's
  // wording.
  if (link.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0)
    return OpenOutcome::refused(QStringLiteral("No se pudo abrir tu programa de correo en este equipo. Revisa que tengas "
                                               "uno instalado e inténtalo de nuevo."));
  return OpenOutcome::refused(QStringLiteral("No se pudo abrir el enlace en tu navegador. Revisa que este equipo tenga "
                                             "un navegador instalado e inténtalo de nuevo."));
}

OpenOutcome linkRefused(const QString& link) {
  if (link.isEmpty()) return OpenOutcome::refused(QStringLiteral("Aquí no llegó ningún enlace que abrir."));
  return OpenOutcome::refused(QStringLiteral("Este enlace no es una página web ni un correo, así que no lo abro desde IXA."));
}

OpenOutcome whatsAppNotOpened() {
  return OpenOutcome::refused(QStringLiteral("No se pudo abrir WhatsApp en este equipo. Revisa que tengas un navegador o "
                                             "WhatsApp instalado e inténtalo de nuevo."));
}

ExportResult savedNamingThePlace(const SavedFile& file) {
  // Made with an empty lead first, because savedPlace() reads the folder that saved() puts into
  // the result; the message is then written over.
  ExportResult result = saved(file, {});
  result.message = QStringLiteral("Guardado en ") + result.savedPlace() + QStringLiteral(": ") + file.fileName;
  return result;
}

// Runs on the writer's thread and reports through the returned value: each failure fills `error`
// and leaves `path` empty, and `path` is set once the commit has succeeded. The name is settled
// before the path, so `fileName` tells what was really used and may differ from what was asked.
SavedFile writtenInto(const ExportFolder& folder, const QString& fileName, const QByteArray& bytes, SameName sameName) {
  SavedFile file;
  file.folder = folder;
  const QString fitting = FileNameFit::fitted(fileName);
  // The name is fitted before the search, so freeName looks for the name that would really be
  // written. With `replace` an existing file of that name is the intended target, and no search is
  // made.
  file.fileName = sameName == SameName::replace ? fitting : freeName(folder.path, fitting);
  const QString path = joined(folder.path, file.fileName);
  // The documents folder, the last one tried, is made when the user has none yet.
  if (folder.path.isEmpty() || !QDir().mkpath(folder.path)) {
    file.error = QStringLiteral("no se pudo crear la carpeta ") + QDir::toNativeSeparators(folder.path);
    return file;
  }
  FileCommit out(path);
  if (!out.open()) {
    file.error = QStringLiteral("no se pudo crear ") + QDir::toNativeSeparators(path) + QStringLiteral(": ") + out.reason();
    return file;
  }
  // The order matters: a failed write skips the commit, and either failure takes its reason from
  // the same object.
  if (!out.write(bytes) || !out.commit()) {
    file.error = QStringLiteral("no se pudo guardar ") + QDir::toNativeSeparators(path) + QStringLiteral(": ") + out.reason();
    return file;
  }
  file.path = path;
  return file;
}

// A thread whose work goes one piece at a time, in the order asked.
QThreadPool* oneThread() {
  // One thread is what makes the pool a queue. The callers keep the pool in a static pointer and
  // do not delete it, so it lasts as long as the program.
  auto* pool = new QThreadPool;
  pool->setMaxThreadCount(1);
  return pool;
}

// Files are written one at a time, in the order asked: a name found free is still free when its
// file is made, and a later save of the same name replaces an earlier one, never the reverse.
QThreadPool& fileWriter() {
  static QThreadPool* pool = oneThread();
  return *pool;
}

QFuture<SavedFile> fileOnWorker(const ExportFolder& folder, const QString& fileName, const QByteArray& bytes,
                                SameName sameName) {
  return QtConcurrent::run(&fileWriter(), [=] { return writtenInto(folder, fileName, bytes, sameName); });
}

// The system's opener may take seconds (a slow file manager, a network share): it answers on a
// thread of its own, one opening at a time, while the window goes on.
QThreadPool& openerThread() {
  // Kept apart from fileWriter(), so an opening that hangs holds up later openings but no save.
  static QThreadPool* pool = oneThread();
  return *pool;
}

QFuture<bool> fileOpenedOnWorker(const QString& path) {
  // The opener is fetched while the lambda is made, on the calling thread. A change of the current
  // opener after that does not affect an opening already in the queue.
  return QtConcurrent::run(&openerThread(), [opener = SystemOpener::current(), path] { return opener->openFile(path); });
}

QFuture<bool> linkOpenedOnWorker(const QUrl& link) {
  return QtConcurrent::run(&openerThread(), [opener = SystemOpener::current(), link] { return opener->openUrl(link); });
}

}  // namespace

// Created on first use and not deleted, so tasks still running at exit do not find it gone.
ReportExportService& ReportExportService::instance() {
  static ReportExportService* service = new ReportExportService();
  return *service;
}

// Eight digits, an underscore and six digits, each part padded to two, so that names with the same
// title sort by time in a folder.
QString ReportExportService::_timestampTag() const {
  const QDateTime now = Clock::instance().nowLocal();
  const QDate d = now.date();
  const QTime t = now.time();
  return QString::number(d.year()) + twoDigits(d.month()) + twoDigits(d.day()) + u'_' + twoDigits(t.hour()) +
         twoDigits(t.minute()) + twoDigits(t.second());
}

QString ReportExportService::_sanitizeFileName(const QString& text) {
  static const QRegularExpression marks = EcmaPattern::compile(QStringLiteral("[\\u0300-\\u036F]"));
  static const QRegularExpression unsafe = EcmaPattern::compile(QStringLiteral("[^\\w\\s\\-]"));
  static const QRegularExpression edges = EcmaPattern::compile(QStringLiteral("^\\s+|\\s+$"));
  static const QRegularExpression blanks = EcmaPattern::compile(QStringLiteral("\\s+"));
  // An accented letter keeps its letter (día -> dia, ñ -> n); only what is no letter goes.
  QString name = text.normalized(QString::NormalizationForm_D);
  // The order of the steps counts. Splitting the letters first lets the marks go alone; the edges
  // are trimmed after the unsafe signs, since removing one can uncover a blank; blanks turn into
  // underscores last, or the edges would keep one. "Ventas: día 5 " becomes "Ventas_dia_5". A
  // title with nothing usable gets the fixed name.
  name.remove(marks).remove(unsafe).remove(edges).replace(blanks, QStringLiteral("_"));
  return name.isEmpty() ? QStringLiteral("Reporte_Ixa") : name;
}

QString ReportExportService::buildExcelFileName(const InsightCardModel& card) const {
  // The time and extension are passed as the ending, so a long title is what gives way.
  return FileNameFit::fitted(QStringLiteral("Korvalis_") + _sanitizeFileName(card.title),
                             u'_' + _timestampTag() + QStringLiteral(".xlsx"));
}

QString ReportExportService::buildImageFileName(const InsightCardModel& card) const {
  return FileNameFit::fitted(QStringLiteral("Grafico_") + _sanitizeFileName(card.title),
                             u'_' + _timestampTag() + QStringLiteral(".png"));
}

// True for a non-empty JSON object. It decides between the sale document and the general report,
// and between the two ways of naming a PDF, so both choices agree.
bool ReportExportService::hasSaleDocument(const InsightCardModel& card) {
  return card.voucherData && card.voucherData->is_object() && !card.voucherData->empty();
}

QString ReportExportService::buildPdfFileName(const InsightCardModel& card, const QString& format) const {
  if (!hasSaleDocument(card)) {
    return FileNameFit::fitted(QStringLiteral("Reporte_") + _sanitizeFileName(card.title),
                               u'_' + _timestampTag() + QStringLiteral(".pdf"));
  }
  // Without a document number the card's title stands in. The name carries no time, so exporting
  // the same document again gives the same name, and saveExport replaces the earlier file. Number
  // "F001-25" in "ticket80" gives "Ticket_F001-25.pdf"; any other format gets the "Comprobante_"
  // prefix.
  const Json* number = JsonValues::firstPresent(*card.voucherData, {"document_number"});
  const QString documentNumber = _sanitizeFileName(number ? JsonValues::textForm(*number) : card.title);
  const QString prefix = format == QLatin1String("ticket80") ? QStringLiteral("Ticket_") : QStringLiteral("Comprobante_");
  return FileNameFit::fitted(prefix + documentNumber, QStringLiteral(".pdf"));
}

// The first existing desktop candidate wins, then the downloads folder if it exists. The documents
// folder is returned unchecked, because writtenInto creates a missing folder. The flag beside the
// path tells saved() whether the message has to name the folder.
ExportFolder ReportExportService::exportFolder() const {
  const ExportFolders& folders = ExportFolders::instance();
  for (const QString& candidate : folders.desktopCandidates()) {
    if (QFileInfo(candidate).isDir()) return {candidate, true};
  }
  const QString downloads = folders.downloadsFolder();
  if (!downloads.isEmpty() && QFileInfo(downloads).isDir()) return {downloads, false};
  return {folders.documentsFolder(), false};
}

// No value means the file lies directly on one of the desktops. All candidates are compared, not
// just the one exportFolder() would pick now, and as QDir objects, so different spellings of one
// folder can match.
std::optional<QString> ReportExportService::folderOutsideTheDesktop(const QString& filePath) const {
  const QDir folder = QFileInfo(filePath).absoluteDir();
  for (const QString& candidate : ExportFolders::instance().desktopCandidates()) {
    if (QDir(candidate) == folder) return std::nullopt;
  }
  return QDir::toNativeSeparators(folder.path());
}

// Gives whatever exportFolder() picks, so on a computer without a desktop folder this is the
// downloads or documents path.
QCoro::Task<QString> ReportExportService::resolveDesktopDir() const { co_return exportFolder().path; }

// The second choice after a failed save: the same last two steps as exportFolder(), without the
// desktops.
QCoro::Task<QString> ReportExportService::_resolveDownloadsDir() const {
  const ExportFolders& folders = ExportFolders::instance();
  const QString downloads = folders.downloadsFolder();
  co_return (!downloads.isEmpty() && QFileInfo(downloads).isDir()) ? downloads : folders.documentsFolder();
}

// Parameters are taken by value, as in the other coroutines here: the frame keeps them across each
// co_await, while a reference could point to something the caller has already destroyed.
QCoro::Task<ExportResult> ReportExportService::saveBytesToWindowsDesktop(QByteArray bytes, QString fileName,
                                                                         SameName sameName) {
  static const QRegularExpression reserved = EcmaPattern::compile(QStringLiteral("[<>:\"/\\\\|?*]"));
  QString safeName = fileName;
  // Separators become underscores, so "a/b.pdf" is saved as "a_b.pdf" and not looked for in a
  // folder "a".
  safeName.replace(reserved, QStringLiteral("_"));
  const SavedFile file = co_await _saveBytesCrossPlatform(bytes, safeName, sameName);
  if (!file.ok()) {
    DebugLog::write(kClassName, QStringLiteral("Error guardando en Escritorio"), file.error);
    co_return failed(fileName, QStringLiteral("No se pudo guardar en el Escritorio: ") + file.error);
  }
  // The file is already saved at this point, so a refusal to open goes into `notOpened` and the
  // result remains a success.
  const OpenOutcome opened = co_await _openFileOnWindows(file.path);
  ExportResult result = savedNamingThePlace(file);
  result.notOpened = opened.message;
  co_return result;
}

// Saves into the preferred folder and, if that fails, tries once more in the downloads or
// documents folder. `bytes` and `fileName` are passed as copies because the second attempt needs
// them again. The returned file, and any error in it, is that of the last attempt made.
QCoro::Task<SavedFile> ReportExportService::_saveBytesCrossPlatform(QByteArray bytes, QString fileName,
                                                                    SameName sameName) {
  const ExportFolder first = exportFolder();
  SavedFile file = co_await fileOnWorker(first, fileName, bytes, sameName);
  if (!file.ok()) {
    // Awaited on its own: g++ 12 mishandles a co_await inside a braced initialiser.
    const QString fallbackPath = co_await _resolveDownloadsDir();
    const ExportFolder fallback{fallbackPath, false};
    // When both paths are the same folder a retry would meet the same failure, so the first error
    // is kept.
    if (QDir(fallback.path) != QDir(first.path)) file = co_await fileOnWorker(fallback, fileName, bytes, sameName);
  }
  // Noted after the write, because canonicalFilePath() gives an empty string for a file that does
  // not exist. openExportedFile compares against exactly this form.
  if (file.ok()) _writtenFiles.insert(QFileInfo(file.path).canonicalFilePath());
  co_return file;
}

QCoro::Task<OpenOutcome> ReportExportService::_openFileOnWindows(QString path) {
  const bool opened = co_await fileOpenedOnWorker(path);
  if (opened) co_return OpenOutcome::done();
  DebugLog::write(kClassName, QStringLiteral("Error abriendo archivo"), QStringLiteral("el sistema no lo abrió"));
  // An otherwise empty result, used to get the same wording for the place as the save messages
  // have.
  ExportResult where;
  where.fallbackFolder = folderOutsideTheDesktop(path);
  co_return OpenOutcome::refused(QStringLiteral("No se pudo abrir «") + QFileInfo(path).fileName() +
                                 QStringLiteral("» en este equipo. Está guardado en ") + where.savedPlace() +
                                 QStringLiteral(": ábrelo desde ahí."));
}

// Opens just what this service wrote since the program started, because the list lives in memory.
// A result carries its path as plain text, so the path alone is not taken as proof.
QCoro::Task<OpenOutcome> ReportExportService::openExportedFile(ExportResult result) {
  if (result.filePath.isEmpty()) {
    co_return OpenOutcome::refused(QStringLiteral("El archivo no llegó a guardarse, así que no hay nada que abrir."));
  }
  // Canonical paths make different spellings of one file equal. A file deleted or moved since then
  // resolves to an empty string and gets the refusal as well.
  if (!_writtenFiles.contains(QFileInfo(result.filePath).canonicalFilePath())) {
    DebugLog::write(kClassName, QStringLiteral("openExportedFile refused"), QStringLiteral("not a file we wrote"));
    co_return OpenOutcome::refused(QStringLiteral("No encuentro ese archivo donde IXA lo guardó, así que no lo abro desde aquí."));
  }
  co_return co_await _openFileOnWindows(result.filePath);
}

QCoro::Task<OpenOutcome> ReportExportService::openUrlInBrowser(QString url) {
  const QString trimmed = url.trimmed();
  const QUrl link(trimmed, QUrl::StrictMode);
  // Emptiness is tested on the trimmed text, so a link of blanks counts as no link. Strict parsing
  // leaves a malformed address invalid instead of repairing it into something the user did not
  // press.
  if (trimmed.isEmpty() || !SystemOpener::isAllowedLink(link)) {
    if (!trimmed.isEmpty()) {
      // The log gets the scheme alone, cut to 32 letters, which keeps the rest of the address out
      // of it.
      DebugLog::write(kClassName, QStringLiteral("openUrlInBrowser refused"), QStringLiteral("scheme ") + link.scheme().left(32));
    }
    co_return linkRefused(trimmed);
  }
  const bool opened = co_await linkOpenedOnWorker(link);
  co_return opened ? OpenOutcome::done() : linkNotOpened(link);
}

// Keeps just the digits 0 to 9 of the phone, so "+00 123-456" becomes "00123456". With no digits
// left the link carries the text without a recipient.
QString ReportExportService::whatsAppLink(const QString& message, const QString& phone) {
  QString digits;
  for (const QChar ch : phone) {
    if (ch >= u'0' && ch <= u'9') digits += ch;
  }
  // Encoded as UTF-8, leaving the same marks unescaped as JavaScript's encodeURIComponent. "Hola &
  // adiós" becomes "Hola%20%26%20adi%C3%B3s"; a bare "&" would end the text parameter early.
  const QString text = QString::fromLatin1(message.toUtf8().toPercentEncoding("!~*'()"));
  return kWhatsAppAddress + (digits.isEmpty() ? QStringLiteral("/?text=") : u'/' + digits + QStringLiteral("?text=")) +
         text;
}

QCoro::Task<OpenOutcome> ReportExportService::launchWhatsAppMessage(QString message, std::optional<QString> phone) {
  // The link is already percent-encoded and plain ASCII by now, so toLatin1() loses nothing, and
  // fromEncoded() takes the escapes as they are.
  const QUrl link = QUrl::fromEncoded(whatsAppLink(message, phone.value_or(QString())).toLatin1(), QUrl::StrictMode);
  const bool opened = co_await linkOpenedOnWorker(link);
  if (!opened) {
    DebugLog::line(QStringLiteral("Error abriendo WhatsApp: no se pudo abrir el enlace"));
    co_return whatsAppNotOpened();
  }
  co_return OpenOutcome::done();
}

// The clock is read here, before the work is queued, so the document bears the time of the request
// even if the worker starts late.
QCoro::Task<QByteArray> ReportExportService::buildExcelBytes(QString establishmentName, InsightCardModel card,
                                                             QString companyName) const {
  co_return co_await workbookOnWorker(establishmentName, card, companyName, Clock::instance().nowLocal());
}

quint32 ReportExportService::resolveVibrantChartColor(const QString& label, int index) {
  return ChartColors::resolveVibrantChartColor(label, index);
}

// The common end of the exports: write, report, and open if asked. A non-empty `writerError` means
// the content could not be made; nothing is written then, and the text takes the same path to the
// log and the user as a disk error would. `words` holds what differs between the kinds of file.
QCoro::Task<ExportResult> ReportExportService::saveExport(QString fileName, QByteArray bytes, QString writerError,
                                                          bool open, EntryWords words) {
  SavedFile file;
  if (writerError.isEmpty()) {
    // `replace` lets a repeated export take the place of the earlier file instead of leaving
    // numbered copies.
    file = co_await _saveBytesCrossPlatform(std::move(bytes), fileName, SameName::replace);
  } else {
    file.error = writerError;
  }
  if (!file.ok()) {
    DebugLog::line(words.logLine + file.error);
    co_return failed(QString(), words.failure + file.error);
  }
  // With `namesPlace` the message is built around the folder and `words.success` goes unused.
  ExportResult result = words.namesPlace ? savedNamingThePlace(file) : saved(file, words.success);
  if (open) {
    const OpenOutcome opened = co_await _openFileOnWindows(file.path);
    result.notOpened = opened.message;
  }
  co_return result;
}

// Writes an .xlsx workbook, named by buildExcelFileName; the extension and the content come from
// the same pair of methods buildExcelBytes offers to other callers.
QCoro::Task<ExportResult> ReportExportService::exportCardToCsv(QString establishmentName, InsightCardModel card,
                                                               QString companyName, bool autoOpen) {
  QByteArray bytes = co_await buildExcelBytes(establishmentName, card, companyName);
  co_return co_await saveExport(buildExcelFileName(card), std::move(bytes), {},
                                autoOpen,
                                {QStringLiteral("Excel guardado: "), QStringLiteral("Error exportando Excel: "),
                                 QStringLiteral("No se pudo exportar el archivo Excel: ")});
}

QCoro::Task<ExportResult> ReportExportService::exportCardToPdf(QString establishmentName, InsightCardModel card,
                                                               QString companyName, std::optional<QString> summaryText,
                                                               bool autoOpen) {
  // A card with a sale document is exported as that document in A4, and the summary text is not
  // used. Other cards go on to the general report.
  if (hasSaleDocument(card)) {
    co_return co_await exportVoucherPdf(establishmentName, card, companyName, QStringLiteral("a4"), autoOpen);
  }
  const QString fileName = buildPdfFileName(card);
  QByteArray bytes = co_await _buildNativePdfBytes(establishmentName, card, companyName, summaryText);
  // The success text is empty because the final `true` asks saveExport for the message that names
  // the folder.
  co_return co_await saveExport(fileName, std::move(bytes), {}, autoOpen,
                                {{}, QStringLiteral("Error exportando PDF: "), QStringLiteral("No se pudo generar el PDF: "), true});
}

QCoro::Task<ExportResult> ReportExportService::exportVoucherPdf(QString establishmentName, InsightCardModel card,
                                                                QString companyName, QString format, bool autoOpen) {
  const QString fileName = buildPdfFileName(card, format);
  const SaleDocumentPdf::Output pdf = co_await resolveVoucherPdfBytes(establishmentName, card, companyName, format);
  // An error from the document's writer goes in as `writerError`, so saveExport refuses before
  // touching the disk.
  ExportResult result = co_await saveExport(
      fileName, pdf.bytes, pdf.error, autoOpen,
      {QStringLiteral("Comprobante guardado: "), QStringLiteral("[ReportExportService] Error exportando comprobante PDF: "),
       QStringLiteral("No se pudo generar el comprobante PDF: ")});
  // The link is added after a successful save, so a failed export carries none; a document without
  // a link passes an empty value.
  if (result.success) result = result.copyWith(voucherPdfLink(card, format));
  co_return result;
}

std::optional<QString> ReportExportService::voucherPdfLink(const InsightCardModel& card, const QString& format) {
  if (!hasSaleDocument(card)) return std::nullopt;
  // The keys are tried from left to right: a ticket prefers its own link and falls back to the A4
  // one.
  const Json* link = format == QLatin1String("ticket80")
                         ? JsonValues::firstPresent(*card.voucherData, {"pdf_ticket_url", "pdf_a4_url"})
                         : JsonValues::firstPresent(*card.voucherData, {"pdf_a4_url", "pdf_url"});
  if (!link) return std::nullopt;
  return JsonValues::textForm(*link);
}

QCoro::Task<ExportResult> ReportExportService::exportCardToPngImage(QString establishmentName, InsightCardModel card,
                                                                    QString companyName) {
  const QString fileName = buildImageFileName(card);
  const QByteArray png = co_await _buildExecutiveChartPngBytes(establishmentName, card, companyName);
  // Encoding reports failure as an empty array, so emptiness is turned into an error text here;
  // without it an empty file would be written. A picture is not opened after saving.
  co_return co_await saveExport(fileName, png, png.isEmpty() ? QStringLiteral("la imagen quedó vacía") : QString(), false,
                                {QStringLiteral("Imagen HD guardada: "),
                                 QStringLiteral("[ReportExportService] Error exportando imagen PNG: "),
                                 QStringLiteral("No se pudo generar la imagen PNG: ")});
}

QCoro::Task<QByteArray> ReportExportService::buildPdfBytes(QString establishmentName, InsightCardModel card,
                                                           QString companyName, std::optional<QString> summaryText) const {
  // Not a coroutine itself: it hands on the inner task, whose frame owns the moved arguments, so
  // nothing here has to outlive the return.
  return _buildNativePdfBytes(std::move(establishmentName), std::move(card), std::move(companyName), std::move(summaryText));
}

QCoro::Task<QByteArray> ReportExportService::_buildNativePdfBytes(QString establishmentName, InsightCardModel card,
                                                                  QString companyName,
                                                                  std::optional<QString> summaryText) const {
  co_return co_await reportOnWorker(establishmentName, card, companyName, summaryText, Clock::instance().nowLocal());
}

// Prefers the copy the document links to and builds the PDF here when there is no link, when it
// does not begin with "http", or when the download brings nothing. A failed download is therefore
// not an error for the caller. A downloaded copy is returned with an empty error, which lets
// exportVoucherPdf treat both sources alike.
QCoro::Task<SaleDocumentPdf::Output> ReportExportService::resolveVoucherPdfBytes(QString establishmentName,
                                                                                 InsightCardModel card,
                                                                                 QString companyName,
                                                                                 QString format) const {
  if (card.voucherData && card.voucherData->is_object()) {
    const Json* link = format == QLatin1String("ticket80")
                           ? JsonValues::firstPresent(*card.voucherData, {"pdf_ticket_url", "pdf_a4_url", "pdf_url"})
                           : JsonValues::firstPresent(*card.voucherData, {"pdf_a4_url", "pdf_url"});
    const QString url = link ? JsonValues::textForm(*link).trimmed() : QString();
    if (url.startsWith(QLatin1String("http"))) {
      if (std::optional<QByteArray> copy = co_await PdfCopyDownload::fetch(url)) co_return SaleDocumentPdf::Output{*copy, {}};
    }
  }
  // Laid out and written on a worker, as the report is: a receipt of thousands of lines would hold the window.
  co_return co_await saleDocumentOnWorker(establishmentName, card, companyName, Clock::instance().nowLocal(),
                                          AppSettings::instance().publicWebUrl(), format);
}

// May return an empty array, since the encoder can fail; exportCardToPngImage checks for that
// before saving.
QCoro::Task<QByteArray> ReportExportService::_buildExecutiveChartPngBytes(QString establishmentName, InsightCardModel card,
                                                                          QString companyName) const {
  co_return co_await pictureOnWorker(establishmentName, card, companyName, Clock::instance().nowLocal());
}
