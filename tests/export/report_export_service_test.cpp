/*
 * Checks the export path from card to disk: a card becomes a named Excel, PDF or PNG file, lands
 * on the Desktop or in a fallback folder, and may then be handed to the system's opener. The
 * ExportTest fixture supplies the root folder, replaceable folder candidates, a recording opener
 * and captured log lines, so a test steers the service through folders and reads the effects back
 * from disk, opener and log. Service calls return coroutine tasks that QCoro::waitFor runs to
 * their result. The threading tests hold the workers or block the opener to observe a task midway,
 * and must release them before awaiting it.
 */
#include "export_fixture.h"
#include "services/export/desktop_drop_service.h"
#include "core/app_settings.h"
#include "services/export/pdf_report.h"
#include "services/export/png_infographic.h"
#include "services/export/sale_document.h"
#include "services/export/sale_document_pdf.h"
#include "services/export/xlsx_workbook.h"
#include "support/full_disk.h"
#include "support/hang_bound.h"
#include "support/held_pool.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <utility>

namespace {

// Leaves voucherData, chart and table unset, so by its file name the card counts as a plain report
// until a test adds more.
InsightCardModel cardTitled(const QString& title) {
  InsightCardModel card;
  card.id = QStringLiteral("c1");
  card.title = title;
  card.items = {{QStringLiteral("Total"), QStringLiteral("S/ 20"), {}, {}}};
  return card;
}

// Setting voucherData is what turns the card into a sale document, but only when the object has
// content: an empty one is still named as a report, as the last name case shows.
InsightCardModel saleDocument(const Json& data, const QString& title = QStringLiteral("Boleta")) {
  InsightCardModel card = cardTitled(title);
  card.voucherData = data;
  return card;
}

// The extension of expected also selects which name builder runs, so a wrong extension here tests
// a different method. The format matters only to PDF cases and stays empty for the others.
struct NameCase {
  const char* name;
  InsightCardModel card;
  QString format;
  QString expected;
};
// GoogleTest finds this overload through the argument's namespace and prints the case name on
// failure instead of the raw bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

// Joins the export fixture, which gives access to service(), with the parameter interface;
// TestWithParam would bring in a second test base class.
class FileNames : public ExportTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(FileNames, FollowTheTitleOrTheDocumentNumber) {
  const NameCase& c = GetParam();
  // Anything that is neither .xlsx nor .png falls through to the PDF builder, the one builder that
  // takes the format.
  const QString name = c.expected.endsWith(QLatin1String(".xlsx")) ? service().buildExcelFileName(c.card)
                       : c.expected.endsWith(QLatin1String(".png")) ? service().buildImageFileName(c.card)
                                                                     : service().buildPdfFileName(c.card, c.format);
  EXPECT_EQ(name, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, FileNames,
    ::testing::Values(
        NameCase{"accents_become_plain_letters", cardTitled(QStringLiteral("Análisis de ventas ñandú")), {},
                 QStringLiteral("Korvalis_Analisis_de_ventas_nandu_20250307_091502.xlsx")},
        NameCase{"capitals_and_dieresis", cardTitled(QStringLiteral("Ventas del DÍA por método: ÑAÑEZ & Güemes")), {},
                 QStringLiteral("Grafico_Ventas_del_DIA_por_metodo_NANEZ_Guemes_20250307_091502.png")},
        NameCase{"only_symbols", cardTitled(QStringLiteral("¿¡!? € &")), {}, QStringLiteral("Grafico_Reporte_Ixa_20250307_091502.png")},
        NameCase{"blank_runs", cardTitled(QStringLiteral("  Caja \t diaria\u00A0 hoy  ")), QStringLiteral("a4"),
                 QStringLiteral("Reporte_Caja_diaria_hoy_20250307_091502.pdf")},
        NameCase{"ticket_without_document", cardTitled(QStringLiteral("Caja")), QStringLiteral("ticket80"),
                 QStringLiteral("Reporte_Caja_20250307_091502.pdf")},
        NameCase{"document_a4", saleDocument({{"document_number", "B001-00000123"}}), QStringLiteral("a4"),
                 QStringLiteral("Comprobante_B001-00000123.pdf")},
        NameCase{"document_ticket", saleDocument({{"document_number", "B001-00000123"}}), QStringLiteral("ticket80"),
                 QStringLiteral("Ticket_B001-00000123.pdf")},
        NameCase{"document_without_number", saleDocument({{"total", 10}}, QStringLiteral("Boleta N° 5")), QStringLiteral("a4"),
                 QStringLiteral("Comprobante_Boleta_N_5.pdf")},
        NameCase{"empty_document_is_a_report", saleDocument(Json::object()), QStringLiteral("a4"),
                 QStringLiteral("Reporte_Boleta_20250307_091502.pdf")}),
    [](const auto& info) { return std::string(info.param.name); });

// Walks the whole chain of choices: Desktop candidates in list order, then downloads, then
// documents.
TEST_F(ExportTest, DesktopFolderIsTheFirstCandidateThatExists) {
  QDir(root.path()).mkpath(QStringLiteral("OneDrive/Desktop"));
  QDir(root.path()).mkpath(QStringLiteral("Profile/Escritorio"));
  // The first candidate was not created and the last two were, so the answer shows both that a
  // missing folder is skipped and that list order decides between existing ones.
  folders->desktops = {path("OneDrive/Escritorio"), path("OneDrive/Desktop"), path("Profile/Escritorio")};
  EXPECT_EQ(QCoro::waitFor(service().resolveDesktopDir()), path("OneDrive/Desktop"));

  folders->desktops = {path("missing")};
  EXPECT_EQ(QCoro::waitFor(service().resolveDesktopDir()), path("Downloads"));
  // A downloads folder that does not exist is passed over just like a missing Desktop.
  folders->downloads = path("no-downloads");
  EXPECT_EQ(QCoro::waitFor(service().resolveDesktopDir()), path("Documents"));
  // Resolving only looks: a candidate that is missing must not be created by being asked about.
  EXPECT_FALSE(QFileInfo::exists(path("missing")));
}

// The colon, slash and question mark each become one underscore while the blank stays, so
// "Reporte: 3/4?.xlsx" is saved as "Reporte_ 3_4_.xlsx". Replacing the slash also keeps the name
// from being read as a subfolder.
TEST_F(ExportTest, DesktopSaveReplacesReservedCharactersAndOpensTheFile) {
  const ExportResult result = QCoro::waitFor(service().saveBytesToWindowsDesktop("abc", QStringLiteral("Reporte: 3/4?.xlsx")));
  EXPECT_TRUE(result.success);
  EXPECT_EQ(result.fileName, QStringLiteral("Reporte_ 3_4_.xlsx"));
  EXPECT_EQ(result.filePath, path("Desktop/Reporte_ 3_4_.xlsx"));
  EXPECT_EQ(result.message, QStringLiteral("Guardado en tu Escritorio: Reporte_ 3_4_.xlsx"));
  // fallbackFolder is set only when the file landed somewhere other than the Desktop, which lets a
  // caller tell the two apart without comparing paths.
  EXPECT_FALSE(result.fallbackFolder);
  EXPECT_EQ(opener->files, QStringList{result.filePath});
}

// Without a Desktop or downloads folder the file goes to the user's documents, made when missing
// (never to the temporary folder, emptied at restart), and the message names it.
TEST_F(ExportTest, FileOutsideTheDesktopGoesToTheDocumentsAndNamesThem) {
  folders->desktops = {};
  folders->downloads = {};
  folders->documents = path("Home/Documentos");
  const ExportResult desktopCopy = QCoro::waitFor(service().saveBytesToWindowsDesktop("abc", QStringLiteral("a.pdf")));
  // Despite its name, exportCardToCsv writes an .xlsx workbook. It runs here beside the raw byte
  // save because both must choose the same fallback folder.
  const ExportResult exported = QCoro::waitFor(
      service().exportCardToCsv(QStringLiteral("Centro"), cardTitled(QStringLiteral("Ventas")), QStringLiteral("Bodega"), false));
  for (const ExportResult& result : {desktopCopy, exported}) {
    ASSERT_TRUE(result.success) << result.message.toStdString();
    EXPECT_EQ(result.filePath, path("Home/Documentos/") + result.fileName);
    EXPECT_TRUE(QFileInfo(result.filePath).isFile());
    // The folder is reported with native separators because it is meant for display, while
    // filePath keeps Qt's forward slashes.
    EXPECT_EQ(result.fallbackFolder, QDir::toNativeSeparators(path("Home/Documentos")));
  }
  // Uses a new file name so that the message is checked without the numbering a repeated name
  // would receive.
  const ExportResult named = QCoro::waitFor(service().saveBytesToWindowsDesktop("abc", QStringLiteral("b.pdf")));
  EXPECT_EQ(named.message, QStringLiteral("Guardado en la carpeta ") + QDir::toNativeSeparators(path("Home/Documentos")) +
                               QStringLiteral(": b.pdf"));
}

TEST_F(ExportTest, DesktopThatCannotBeWrittenFallsBackAndSaysWhere) {
  // /proc exists, so it is accepted as the Desktop, yet ordinary files cannot be created in it.
  // The fallback is therefore triggered by the failed write and not by the search for a folder.
  folders->desktops = {QStringLiteral("/proc")};
  const ExportResult result = QCoro::waitFor(service().saveBytesToWindowsDesktop("abc", QStringLiteral("a.pdf")));
  ASSERT_TRUE(result.success) << result.message.toStdString();
  EXPECT_EQ(result.filePath, path("Downloads/a.pdf"));
  EXPECT_EQ(result.message, QStringLiteral("Guardado en la carpeta ") + QDir::toNativeSeparators(path("Downloads")) +
                                QStringLiteral(": a.pdf"));
  // The opener must receive the path where the file really landed, not the Desktop path that was
  // tried first.
  EXPECT_EQ(opener->files, QStringList{result.filePath});
}

// The same card exported again within the second is the same document: its file is replaced.
TEST_F(ExportTest, SameSecondExportsReplaceTheirFile) {
  const InsightCardModel card = cardTitled(QStringLiteral("Caja"));
  // The last argument is left out here, and the file is opened; the second call passes false to
  // save without opening.
  const ExportResult first = QCoro::waitFor(service().exportCardToCsv(QStringLiteral("Centro"), card, QStringLiteral("Bodega")));
  const ExportResult second =
      QCoro::waitFor(service().exportCardToCsv(QStringLiteral("Centro"), card, QStringLiteral("Bodega"), false));
  EXPECT_EQ(first.fileName, QStringLiteral("Korvalis_Caja_20250307_091502.xlsx"));
  EXPECT_EQ(second.fileName, first.fileName);
  EXPECT_EQ(second.message, QStringLiteral("Excel guardado: Korvalis_Caja_20250307_091502.xlsx"));
  // A single entry proves replacement. Saving raw bytes under a repeated name behaves differently
  // and adds a number, as the test with the long name shows.
  EXPECT_EQ(filesIn("Desktop"), QStringList{first.fileName});
  EXPECT_EQ(opener->files, QStringList{first.filePath});  // the second asked not to open
}

TEST_F(ExportTest, UnwritableDesktopFallsBackThenFailsInSpanish) {
  // Folders nobody can create files in, root included.
  folders->desktops = {QStringLiteral("/proc")};
  const InsightCardModel card = cardTitled(QStringLiteral("Caja"));
  const ExportResult fallback =
      QCoro::waitFor(service().exportCardToCsv(QStringLiteral("Centro"), card, QStringLiteral("Bodega"), false));
  EXPECT_TRUE(fallback.success);
  EXPECT_EQ(fallback.filePath, path("Downloads/Korvalis_Caja_20250307_091502.xlsx"));

  // /sys also exists and refuses new files, so both the Desktop and the downloads folder now fail
  // on writing. The export then ends in failure: the documents folder stands in for a missing
  // downloads folder, not for one that refuses the file.
  folders->downloads = QStringLiteral("/sys");
  const ExportResult failure =
      QCoro::waitFor(service().exportCardToCsv(QStringLiteral("Centro"), card, QStringLiteral("Bodega"), false));
  EXPECT_FALSE(failure.success);
  // A failed result carries neither path nor name, so a caller cannot show or open a file that was
  // never written.
  EXPECT_TRUE(failure.filePath.isEmpty());
  EXPECT_TRUE(failure.fileName.isEmpty());
  EXPECT_TRUE(failure.message.startsWith(QStringLiteral("No se pudo exportar el archivo Excel: no se pudo crear ")));
  // The user gets the Spanish message in the result, while the log keeps its own line with a
  // different prefix.
  EXPECT_TRUE(logLines.last().startsWith(QStringLiteral("Error exportando Excel: ")));
}

// The last bytes of a small file leave only when it is put in place: a disk that refuses them
// then is a failure that says why, with no file left behind, empty or not.
TEST_F(ExportTest, AFullDiskIsSaidAndLeavesNoFile) {
  const InsightCardModel card = cardTitled(QStringLiteral("Caja"));
  const QString shop = QStringLiteral("Centro");
  const QString company = QStringLiteral("Bodega");
  // Pairs each way of saving with the start of its own failure message. The lambdas capture by
  // reference and run later in the loop, so card, shop and company must outlive the table.
  const struct {
    const char* name;
    std::function<QCoro::Task<ExportResult>()> save;
    QString failure;
  } saves[] = {
      {"excel", [&] { return service().exportCardToCsv(shop, card, company, false); },
       QStringLiteral("No se pudo exportar el archivo Excel: no se pudo guardar ")},
      {"pdf", [&] { return service().exportCardToPdf(shop, card, company, std::nullopt, false); },
       QStringLiteral("No se pudo generar el PDF: no se pudo guardar ")},
      {"desktop copy", [&] { return service().saveBytesToWindowsDesktop("abc", QStringLiteral("a.pdf")); },
       QStringLiteral("No se pudo guardar en el Escritorio: no se pudo guardar ")},
  };
  for (const auto& save : saves) {
    SCOPED_TRACE(save.name);
    // Declared outside the inner block so that the result can be checked once the disk is no
    // longer full.
    ExportResult result;
    {
      // The disk counts as full only while this object lives. The whole save must finish inside
      // the block, which is why the task is awaited here too.
      const FullDisk full;
      result = QCoro::waitFor(save.save());
    }
    EXPECT_FALSE(result.success);
    EXPECT_TRUE(result.filePath.isEmpty());
    EXPECT_TRUE(result.message.startsWith(save.failure)) << result.message.toStdString();
    // The message ends with the system's own reason, so the user learns why the save failed and
    // not only that it did.
    EXPECT_TRUE(result.message.endsWith(QStringLiteral(": ") + QString::fromUtf8(FullDisk::reason())))
        << result.message.toStdString();
    // The fallback folders are searched as well, because a failed Desktop write may be retried
    // there. Hidden entries are included so that a partial file under a dotted name would also be
    // caught.
    for (const char* folder : {"Desktop", "Downloads", "Documents"}) {
      EXPECT_EQ(QDir(path(QString::fromLatin1(folder))).entryList(QDir::Files | QDir::Hidden), QStringList{}) << folder;
    }
  }
  // The first two saves asked not to open anything; the desktop copy would open its file on
  // success, so this also shows that a failed save opens nothing.
  EXPECT_TRUE(opener->files.isEmpty());
}

// Every export is made and written on a worker: the call returns with the window's thread free,
// and what is saved is what the writers make of the card as it was when asked, whatever the
// window does to its own card meanwhile.
TEST_F(ExportTest, EveryExportIsMadeOffTheWindowsThread) {
  // Kept untouched as the reference. Chart points and table rows are filled so that the writers
  // have content that would visibly differ if they read the changed card.
  InsightCardModel original = cardTitled(QStringLiteral("Ventas"));
  original.chartPoints = QList<double>{120, 80.5, 35};
  original.chartLabels = QStringList{QStringLiteral("Lun"), QStringLiteral("Mar"), QStringLiteral("Mié")};
  original.tableColumns = QStringList{QStringLiteral("Producto"), QStringLiteral("Total")};
  original.tableRows = QList<Json>{Json{{"Producto", "Queso fresco"}, {"Total", "S/ 24.14"}},
                                   Json{{"Producto", "Pan"}, {"Total", "S/ 2.50"}}};
  // This is the window's own card. The lambdas below refer to it by reference, so the changes made
  // in the loop reach the very object the save was called with.
  InsightCardModel card = original;
  const QString shop = QStringLiteral("Centro");
  const QString company = QStringLiteral("Bodega");
  // The expected bytes are built directly with the writers and the fixture's moment. Comparing
  // them byte for byte works only while the writers give the same output for the same card and
  // time.
  const QByteArray workbook = XlsxWorkbook::build(shop, card, company, fixedMoment());
  const QByteArray report = PdfReport::build(shop, card, company, std::nullopt, fixedMoment());
  // The desktop path passes the card's subtitle to the report where exportCardToPdf is given no
  // value, so the two PDFs need separate expectations.
  const QByteArray desktopReport = PdfReport::build(shop, card, company, card.subtitle, fixedMoment());
  const struct {
    const char* name;
    std::function<QCoro::Task<ExportResult>()> save;
    QByteArray expected;
  } saves[] = {
      {"excel", [&] { return service().exportCardToCsv(shop, card, company, false); }, workbook},
      {"desktop excel", [&] { return DesktopDropService::instance().sendCardToDesktop(shop, card, company); }, workbook},
      {"pdf", [&] { return service().exportCardToPdf(shop, card, company, std::nullopt, false); }, report},
      {"desktop pdf",
       [&] { return DesktopDropService::instance().sendCardToDesktop(shop, card, company, QStringLiteral("pdf")); },
       desktopReport},
      {"png", [&] { return service().exportCardToPngImage(shop, card, company); },
       PngInfographic::encode(PngInfographic::paint(shop, card, company, fixedMoment()))},
      {"desktop copy", [&] { return service().saveBytesToWindowsDesktop(workbook, QStringLiteral("copia.xlsx")); }, workbook},
  };
  for (const auto& save : saves) {
    SCOPED_TRACE(save.name);
    // Undoes the changes of the previous round; without this the next save would start from the
    // altered title, row and points.
    card = original;
    // With the workers held, the export cannot finish before the card is changed below. That
    // removes the race which would otherwise let a late copy of the card go unnoticed.
    HeldPool held;
    QCoro::Task<ExportResult> task = save.save();
    // The call has come back without a result, which shows that the work was not done inside it.
    EXPECT_FALSE(task.isReady());
    // Changes a plain field, a value nested in a row and a list in place. A save that kept a
    // reference, or copied the card only once on the worker, would write at least one of them.
    card.title = QStringLiteral("Otra");
    (*card.tableRows)[0]["Total"] = "S/ 99.00";
    card.chartPoints->append(7);
    // Must come before the wait, since the task cannot complete while the workers are held.
    held.release();
    const ExportResult result = QCoro::waitFor(std::move(task));
    ASSERT_TRUE(result.success) << result.message.toStdString();
    QFile file(result.filePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE so that a mismatch does not print two whole binary files, as
    // EXPECT_EQ would.
    EXPECT_TRUE(file.readAll() == save.expected);
  }
}

// A receipt is laid out and drawn on a worker, never on the window's thread: while every worker is
// held, a save handed to the file writer after it lands and the receipt does not; once they are free
// the receipt is written as drawn from the card it was asked for.
TEST_F(ExportTest, AReceiptIsDrawnOnAWorkerNotOnTheWindowsThread) {
  // Forty lines make a long receipt, so the drawing is real work and not a trivial page.
  Json items = Json::array();
  for (int line = 1; line <= 40; ++line) items.push_back({{"name", "Arroz " + std::to_string(line)}, {"quantity", line}, {"price", 4.5}});
  const InsightCardModel card = saleDocument({{"document_number", "B001-00000123"}, {"customer_name", "Ana Ruiz"}, {"items", items}});
  for (const QString& format : {QStringLiteral("a4"), QStringLiteral("ticket80")}) {
    SCOPED_TRACE(format.toStdString());
    // Drawn before the workers are held, from the same shop, company, moment and web address that
    // the service is expected to use; a difference in one of them could change the bytes.
    const QByteArray drawn =
        SaleDocumentPdf::build(SaleDocument::fromCard(QStringLiteral("Centro"), card, QStringLiteral("Bodega"), fixedMoment(),
                                                      AppSettings::instance().publicWebUrl()),
                               format)
            .bytes;
    HeldPool held;
    QCoro::Task<ExportResult> receipt =
        service().exportVoucherPdf(QStringLiteral("Centro"), card, QStringLiteral("Bodega"), format, false);
    // The writer takes files one at a time in the order asked: a receipt drawn before it would be there.
    ASSERT_TRUE(QCoro::waitFor(service().saveBytesToWindowsDesktop("después", QStringLiteral("despues.txt"))).success);
    // Asks the service for the receipt's name instead of spelling it out, because the prefix
    // differs between a4 and ticket80.
    EXPECT_FALSE(filesIn("Desktop").contains(service().buildPdfFileName(card, format))) << "drawn on the window's thread";
    held.release();
    // The task is moved because a QCoro task cannot be copied; receipt must not be used
    // afterwards.
    const ExportResult result = QCoro::waitFor(std::move(receipt));
    ASSERT_TRUE(result.success) << result.message.toStdString();
    QFile file(result.filePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == drawn);
  }
}

// However long the title, the file is saved: the title is cut, the time tag and extension stay.
TEST_F(ExportTest, ALongTitleIsCutToANameTheDiskTakes) {
  // The title has 20 characters repeated 12 times, 240 in all. With the prefix of 9 and the tag
  // and extension of 21 the name would pass the 255 bytes that common file systems allow.
  const InsightCardModel card = cardTitled(QStringLiteral("Ventas por producto ").repeated(12));
  const ExportResult result =
      QCoro::waitFor(service().exportCardToCsv(QStringLiteral("Centro"), card, QStringLiteral("Bodega"), false));
  ASSERT_TRUE(result.success) << result.message.toStdString();
  EXPECT_TRUE(result.fileName.startsWith(QStringLiteral("Korvalis_Ventas_por_producto_Ventas"))) << result.fileName.toStdString();
  EXPECT_TRUE(result.fileName.endsWith(QStringLiteral("_20250307_091502.xlsx"))) << result.fileName.toStdString();
  EXPECT_EQ(filesIn("Desktop"), QStringList{result.fileName});
}

// A long name given to the Desktop save is cut too, and a second file of that name still lands
// beside the first.
TEST_F(ExportTest, ALongNameSavedTwiceGivesTwoFiles) {
  // 8 characters repeated 40 times plus the extension give 324, well over what a file name can
  // hold.
  const QString name = QStringLiteral("Informe ").repeated(40) + QStringLiteral(".pdf");
  const ExportResult first = QCoro::waitFor(service().saveBytesToWindowsDesktop("uno", name));
  const ExportResult second = QCoro::waitFor(service().saveBytesToWindowsDesktop("dos", name));
  ASSERT_TRUE(first.success) << first.message.toStdString();
  ASSERT_TRUE(second.success) << second.message.toStdString();
  EXPECT_TRUE(first.fileName.startsWith(QStringLiteral("Informe Informe "))) << first.fileName.toStdString();
  // The number goes before the extension and must survive the cut, so room for it has to be taken
  // from the title part. If it were cut off, both names would be equal and the second file could
  // not lie beside the first.
  EXPECT_TRUE(second.fileName.endsWith(QStringLiteral(" (2).pdf"))) << second.fileName.toStdString();
  EXPECT_EQ(filesIn("Desktop").size(), 2);
}

TEST_F(ExportTest, OnlyFilesWeWroteAreOpened) {
  // A default result describes no saved file, so there is nothing to open.
  EXPECT_FALSE(QCoro::waitFor(service().openExportedFile(ExportResult{})));
  // Claims success and points at a file inside a known folder, so neither the flag nor the
  // location is enough to have it opened.
  ExportResult foreign;
  foreign.success = true;
  foreign.filePath = path("Documents/foreign.sh");
  // Creates an empty file that is closed when the temporary object dies. The file should exist, so
  // that the refusal is about who wrote it and not about a missing path.
  QFile(foreign.filePath).open(QIODevice::WriteOnly);
  EXPECT_FALSE(QCoro::waitFor(service().openExportedFile(foreign)));
  EXPECT_TRUE(opener->files.isEmpty());

  // Saved without opening, so the opener's list stays empty until openExportedFile is called and
  // the single entry below can only come from that call.
  const ExportResult ours = QCoro::waitFor(
      service().exportCardToCsv(QStringLiteral("Centro"), cardTitled(QStringLiteral("Caja")), QStringLiteral("Bodega"), false));
  EXPECT_TRUE(QCoro::waitFor(service().openExportedFile(ours)));
  EXPECT_EQ(opener->files, QStringList{ours.filePath});
}

TEST_F(ExportTest, LinksOutsideTheWebAndMailAreRefused) {
  // Web links need a host and may have blanks around them, which are trimmed. Mail links may carry
  // subject and body, but a query key attach or attachment, in either case of letters, has them
  // refused. Other schemes and blank text are refused too.
  const std::pair<const char*, bool> links[] = {
      {"https://example.com/r?id=1", true}, {"  http://example.com  ", true}, {"mailto:ana@example.com", true},
      {"mailto:ana@example.com?subject=Boleta%20B001-7&body=Hola", true},
      {"   ", false}, {"file:///etc/passwd", false}, {"javascript:alert(1)", false}, {"korvalis://open", false},
      {"https:///no-host", false}, {"mailto:ana@example.com?attach=/home/ana/.ssh/id_rsa", false},
      {"mailto:ana@example.com?subject=Boleta&Attachment=%2Fetc%2Fpasswd", false}};
  for (const auto& [link, allowed] : links) {
    EXPECT_EQ(QCoro::waitFor(service().openUrlInBrowser(QString::fromLatin1(link))).opened, allowed) << link;
  }
  // Four rows are marked as allowed, so a refused link that still reached the opener would raise
  // this number.
  EXPECT_EQ(opener->urls.size(), 4);
  EXPECT_EQ(opener->urls.first().toString(), QStringLiteral("https://example.com/r?id=1"));
  // Relies on the last row of the table being a refused one; an allowed link added at the end
  // could leave another line last in the log.
  EXPECT_TRUE(logLines.last().startsWith(QStringLiteral("[ReportExportService] openUrlInBrowser refused: ")));
}

// The phone is reduced to its digits, "+51 947-260-318" becoming 51947260318. A phone without
// digits, or none given, yields a link with no number, and a null text yields an empty text
// parameter.
TEST_F(ExportTest, WhatsAppLinkCarriesTheDigitsAndTheEncodedText) {
  EXPECT_TRUE(QCoro::waitFor(service().launchWhatsAppMessage(QStringLiteral("Hola José & Cía"), QStringLiteral("+51 947-260-318"))));
  EXPECT_TRUE(QCoro::waitFor(service().launchWhatsAppMessage(QStringLiteral("a+b (ok)!~*'"), QStringLiteral("sin número"))));
  EXPECT_TRUE(QCoro::waitFor(service().launchWhatsAppMessage(QString())));
  // An assertion and not an expectation, because the lines below index the list.
  ASSERT_EQ(opener->urls.size(), 3);
  // Compares the encoded form, since a QUrl's readable form may decode escapes. The ampersand must
  // be %26 and the plus %2B, or the text would be split or its plus taken for a blank.
  EXPECT_EQ(QString::fromLatin1(opener->urls[0].toEncoded()),
            QStringLiteral("https://wa.me/51947260318?text=Hola%20Jos%C3%A9%20%26%20C%C3%ADa"));
  EXPECT_EQ(QString::fromLatin1(opener->urls[1].toEncoded()), QStringLiteral("https://wa.me/?text=a%2Bb%20(ok)!~*'"));
  EXPECT_EQ(QString::fromLatin1(opener->urls[2].toEncoded()), QStringLiteral("https://wa.me/?text="));
}

// The system's opener may take seconds (a slow file manager, a network share). Each opening is
// handed to it off the window's thread: while it has not answered the window goes on, and the
// outcome arrives once it answers.
TEST_F(ExportTest, EveryOpeningLeavesTheWindowsThreadFree) {
  // An opener that stops halfway on purpose: it signals entered when a worker calls it, then
  // blocks until the test releases answer. A call on the window's thread is only recorded and
  // returns at once.
  struct SlowOpener : SystemOpener {
    QSemaphore entered;
    QSemaphore answer;
    // Atomic because the flag may be written by whichever thread calls the opener while the test's
    // thread polls it.
    std::atomic<bool> onWindowsThread = false;
    bool answered() {
      // Held on the window's thread, the test itself would wait forever.
      if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        onWindowsThread = true;
        return true;
      }
      entered.release();
      // The wait is bounded, so a test that stops early does not leave the worker blocked for
      // good; running out of time returns false, which reads as a failed opening.
      return answer.tryAcquire(1, kHangBoundMs);
    }
    bool openFile(const QString&) override { return answered(); }
    bool openUrl(const QUrl&) override { return answered(); }
  };
  // Written before the slow opener is installed and without opening, so this step cannot block.
  const ExportResult ours = QCoro::waitFor(
      service().exportCardToCsv(QStringLiteral("Centro"), cardTitled(QStringLiteral("Caja")), QStringLiteral("Bodega"), false));
  ASSERT_TRUE(ours.success);
  const struct {
    const char* name;
    std::function<QCoro::Task<OpenOutcome>()> open;
  } openings[] = {
      {"a file we wrote", [&] { return service().openExportedFile(ours); }},
      {"a link", [] { return service().openUrlInBrowser(QStringLiteral("https://example.com/r?id=1")); }},
      {"WhatsApp", [] { return service().launchWhatsAppMessage(QStringLiteral("Hola")); }},
      {"a save that opens its file",
       []() -> QCoro::Task<OpenOutcome> {
         // Turns a save into an OpenOutcome so that it fits the table. A save can succeed while
         // its file was not opened, hence notOpened must be empty too.
         const ExportResult saved = co_await service().saveBytesToWindowsDesktop("copia", QStringLiteral("copia.txt"));
         co_return saved.success && saved.notOpened.isEmpty() ? OpenOutcome::done() : OpenOutcome::refused(saved.message);
       }},
  };
  for (const auto& opening : openings) {
    SCOPED_TRACE(opening.name);
    // A fresh opener for each round starts with both semaphores at zero and the flag down, so
    // nothing is carried over from the previous opening.
    const auto slow = std::make_shared<SlowOpener>();
    SystemOpener::setInstance(slow);
    QCoro::Task<OpenOutcome> task = opening.open();
    // Waits for either outcome, since waiting for entered alone would run into the time limit if
    // the call came on the window's thread. The wait processes events, which lets coroutines that
    // resume on this thread go on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow->onWindowsThread || slow->entered.available() > 0; }, kHangBoundMs));
    ASSERT_FALSE(slow->onWindowsThread) << "the system's opener ran on the window's thread";
    bool turned = false;
    // A zero timer fires only when the event loop turns, so its firing while the opener is still
    // blocked proves that the window's thread is free.
    QTimer::singleShot(0, [&turned] { turned = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return turned; }, kHangBoundMs));
    // The opener has not answered yet, so a finished task here would mean that the outcome was
    // reported without waiting for it.
    EXPECT_FALSE(task.isReady());
    slow->answer.release();
    EXPECT_TRUE(QCoro::waitFor(std::move(task)));
  }
}

// One owner hands files and links to the system: a new caller elsewhere would skip the worker and the
// outcome's words, so every source of the application and the host is read for one.
TEST(SystemOpening, OnlyTheExportServiceHandsThingsToTheSystemsPrograms) {
  // The variable has to name the source root, because the folders below and the owner's relative
  // path are resolved against it.
  const QDir source(qEnvironmentVariable("IXA_SOURCE_DIR"));
  const QString owner = QStringLiteral("app/services/export/report_export_service.cpp");
  QStringList callers;
  int read = 0;
  for (const char* folder : {"app", "host"}) {
    // Only app and host are searched, so the openers that tests define for themselves do not count
    // as callers.
    QDirIterator files(source.filePath(QString::fromLatin1(folder)), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      QFile file(files.next());
      ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
      ++read;
      const QByteArray text = file.readAll();
      const QString relative = source.relativeFilePath(file.fileName());
      // This is a plain text search: a mention in a comment or a string counts as a caller as
      // well.
      if (relative != owner && (text.contains("QDesktopServices") || text.contains("SystemOpener"))) callers << relative;
    }
  }
  // Guards against an empty scan, which would find no callers and pass if the folder were wrong.
  EXPECT_GT(read, 100);
  EXPECT_TRUE(callers.isEmpty()) << callers.join(QStringLiteral(", ")).toStdString();
}

TEST_F(ExportTest, AssistantsDesktopExcelWritesTheWorkbookAndOpensIt) {
  // No format is given, and the default is the Excel workbook; the file is also opened without
  // being asked for.
  const ExportResult result = QCoro::waitFor(DesktopDropService::instance().sendCardToDesktop(
      QStringLiteral("Centro"), cardTitled(QStringLiteral("Ventas de hoy")), QStringLiteral("Bodega Sol")));
  EXPECT_TRUE(result.success);
  EXPECT_EQ(result.fileName, QStringLiteral("Korvalis_Ventas_de_hoy_20250307_091502.xlsx"));
  EXPECT_EQ(result.message, QStringLiteral("Guardado en tu Escritorio: ") + result.fileName);
  QFile file(result.filePath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // An .xlsx file is a ZIP package, and these four bytes open a ZIP's first entry.
  EXPECT_TRUE(file.readAll().startsWith("PK\x03\x04"));
  EXPECT_EQ(opener->files, QStringList{result.filePath});
}

// The format arrives in capitals here and in small letters in the worker test, and both must give
// a PDF rather than the default workbook.
TEST_F(ExportTest, AssistantsDesktopPdfIgnoresTheFormatsCase) {
  const ExportResult result = QCoro::waitFor(DesktopDropService::instance().sendCardToDesktop(
      QStringLiteral("Centro"), cardTitled(QStringLiteral("Caja")), QStringLiteral("Bodega Sol"), QStringLiteral("PDF")));
  EXPECT_TRUE(result.success);
  EXPECT_EQ(result.fileName, QStringLiteral("Reporte_Caja_20250307_091502.pdf"));
  QFile file(result.filePath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().startsWith("%PDF-1.4"));
}
