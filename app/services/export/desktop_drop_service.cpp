#include "services/export/desktop_drop_service.h"

#include "services/export/report_export_service.h"

namespace {

std::shared_ptr<DesktopDropService>& installedService() {
  static std::shared_ptr<DesktopDropService> service;
  return service;
}

}  // namespace

DesktopDropService& DesktopDropService::instance() {
  if (installedService()) return *installedService();
  static DesktopDropService* service = new DesktopDropService();
  return *service;
}

void DesktopDropService::setInstance(std::shared_ptr<DesktopDropService> service) { installedService() = std::move(service); }

QCoro::Task<ExportResult> DesktopDropService::sendCardToDesktop(QString establishmentName, InsightCardModel card,
                                                                QString companyName, QString fileFormat) {
  ReportExportService& exporter = ReportExportService::instance();
  if (fileFormat.toLower() == QLatin1String("pdf")) {
    const QString fileName = exporter.buildPdfFileName(card);
    SaleDocumentPdf::Output pdf;
    if (ReportExportService::hasSaleDocument(card)) {
      pdf = co_await exporter.resolveVoucherPdfBytes(establishmentName, card, companyName, QStringLiteral("a4"));
    } else {
      pdf.bytes = exporter.buildPdfBytes(establishmentName, card, companyName, card.subtitle);
    }
    if (!pdf.error.isEmpty()) {
      ExportResult result;
      result.fileName = fileName;
      result.message = QStringLiteral("No se pudo guardar en el Escritorio: ") + pdf.error;
      co_return result;
    }
    co_return co_await exporter.saveBytesToWindowsDesktop(pdf.bytes, fileName);
  }
  const QByteArray bytes = exporter.buildExcelBytes(establishmentName, card, companyName);
  co_return co_await exporter.saveBytesToWindowsDesktop(bytes, exporter.buildExcelFileName(card));
}
