// ixa_export --card CARD.json --format xlsx|pdf|ticket80|a4voucher|png --out PATH
//            [--company NAME --establishment NAME]
// Reads a card in the server's form, writes it with the application's writers, prints the
// outcome in the words the application uses, and exits non-zero on failure.
#include "core/json.h"
#include "platform/file_commit.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/export/report_export_service.h"

#include <QCommandLineParser>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>
#include <functional>
#include <map>

namespace {

// Bytes of one format, or the failure's words.
struct Written {
  // Meaningful only while `error` is empty; main checks `error` first and saves these bytes
  // untouched.
  QByteArray bytes;
  QString error;
};

// One value of --format: the two texts are prefixes, `success` going before the written file's
// name and `failure` before the reason, which is why both end in a colon and a space.
struct Format {
  QString success;
  QString failure;
  // Takes establishment, card and company in that order; the two strings share a type, so swapping
  // them would still compile. The arguments are references that the coroutine may use after
  // suspending, so they must outlive the task, and so must the table, whose closures hold the
  // captures.
  std::function<QCoro::Task<Written>(const QString&, const InsightCardModel&, const QString&)> write;
};

std::map<QString, Format> formats() {
  // The closures capture this by reference, which binds them to the service object and not to the
  // local name, so they stay usable after the function returns.
  ReportExportService& service = ReportExportService::instance();
  std::map<QString, Format> table;
  table[QStringLiteral("xlsx")] = {
      QStringLiteral("Excel guardado: "), QStringLiteral("No se pudo exportar el archivo Excel: "),
      [&service](const QString& establishment, const InsightCardModel& card, const QString& company) -> QCoro::Task<Written> {
        QByteArray bytes = co_await service.buildExcelBytes(establishment, card, company);
        co_return Written{std::move(bytes), {}};
      }};
  table[QStringLiteral("pdf")] = {
      QStringLiteral("Guardado: "), QStringLiteral("No se pudo generar el PDF: "),
      [&service](const QString& establishment, const InsightCardModel& card, const QString& company) -> QCoro::Task<Written> {
        QByteArray bytes = co_await service.buildPdfBytes(establishment, card, company, card.subtitle);
        co_return Written{std::move(bytes), {}};
      }};
  // Pairs the name typed on the command line with the layout name the service receives: ticket80
  // stays ticket80, while a4voucher is passed on as a4.
  for (const auto& [name, layout] : {std::pair{QStringLiteral("ticket80"), QStringLiteral("ticket80")},
                                     std::pair{QStringLiteral("a4voucher"), QStringLiteral("a4")}}) {
    table[name] = {
        QStringLiteral("Comprobante guardado: "), QStringLiteral("No se pudo generar el comprobante PDF: "),
        [&service, layout](const QString& establishment, const InsightCardModel& card,
                           const QString& company) -> QCoro::Task<Written> {
          const SaleDocumentPdf::Output pdf = co_await service.resolveVoucherPdfBytes(establishment, card, company, layout);
          co_return Written{pdf.bytes, pdf.error};
        }};
  }
  table[QStringLiteral("png")] = {
      QStringLiteral("Imagen HD guardada: "), QStringLiteral("No se pudo generar la imagen PNG: "),
      [&service](const QString& establishment, const InsightCardModel& card, const QString& company) -> QCoro::Task<Written> {
        const QByteArray png = co_await service._buildExecutiveChartPngBytes(establishment, card, company);
        // The builder returns only bytes, so an empty picture is turned into an error here; main
        // then prints the failure prefix followed by this reason and writes no file.
        co_return Written{png, png.isEmpty() ? QStringLiteral("la imagen quedó vacía") : QString()};
      }};
  return table;
}

// Returns the exit status, so that main can report and leave in one statement.
int fail(const QString& message) {
  QTextStream(stderr) << message << Qt::endl;
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before the application object, which picks its platform plugin when constructed. A
  // value already set by the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Writes an answer card as a file with the application's writers."));
  parser.addHelpOption();
  const QCommandLineOption cardOption(QStringLiteral("card"), QStringLiteral("Card in the server's form (JSON)."), QStringLiteral("CARD.json"));
  const QCommandLineOption formatOption(QStringLiteral("format"), QStringLiteral("xlsx, pdf, ticket80, a4voucher or png."), QStringLiteral("FORMAT"));
  const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("File to write."), QStringLiteral("PATH"));
  const QCommandLineOption companyOption(QStringLiteral("company"), QStringLiteral("Company name."), QStringLiteral("NAME"),
                                         QStringLiteral("Comercial Korvalis"));
  const QCommandLineOption establishmentOption(QStringLiteral("establishment"), QStringLiteral("Establishment name."),
                                               QStringLiteral("NAME"), QStringLiteral("Principal"));
  parser.addOptions({cardOption, formatOption, outOption, companyOption, establishmentOption});
  // Ends the process by itself for --help and for options it doesn't know.
  parser.process(app);
  if (!parser.isSet(cardOption) || !parser.isSet(formatOption) || !parser.isSet(outOption)) {
    return fail(parser.helpText());
  }

  const std::map<QString, Format> table = formats();
  // The match is exact, so PDF in capitals is unknown. The iterator points into `table`, which
  // must stay alive until the last message is printed.
  const auto format = table.find(parser.value(formatOption));
  if (format == table.end()) return fail(QStringLiteral("Formato desconocido: ") + parser.value(formatOption));

  QFile cardFile(parser.value(cardOption));
  if (!cardFile.open(QIODevice::ReadOnly)) return fail(QStringLiteral("No se pudo leer la tarjeta: ") + cardFile.errorString());
  const std::optional<Json> cardJson = JsonValues::parseObject(cardFile.readAll());
  if (!cardJson) return fail(QStringLiteral("La tarjeta no es un objeto JSON"));
  QList<InsightCardModel> cards;
  try {
    // The parser takes a list, so the single card is wrapped in an array of one.
    cards = IxaAgentService::instance()._parseBackendCards(Json::array({*cardJson}), {});
  } catch (const JsonShapeError& error) {
    return fail(QStringLiteral("Tarjeta no válida: ") + QString::fromUtf8(error.what()));
  }
  if (cards.isEmpty()) return fail(QStringLiteral("La tarjeta no tiene un tipo conocido (kpi, metric, table, chart, document)"));

  // Runs an event loop until the task finishes, so main needs no exec(). The temporary strings
  // live until the end of this statement, which covers the whole run of the coroutine.
  const Written written = QCoro::waitFor(format->second.write(parser.value(establishmentOption), cards.first(),
                                                              parser.value(companyOption)));
  if (!written.error.isEmpty()) return fail(format->second.failure + written.error);
  // Returns the reason for a failure, or an empty string once the file is saved.
  const QString notSaved = FileCommit::save(parser.value(outOption), written.bytes);
  if (!notSaved.isEmpty()) return fail(format->second.failure + notSaved);
  // Only the file name is shown: --format pdf --out /tmp/a/venta.pdf prints "Guardado: venta.pdf".
  QTextStream(stdout) << format->second.success << QFileInfo(parser.value(outOption)).fileName() << Qt::endl;
  return 0;
}
