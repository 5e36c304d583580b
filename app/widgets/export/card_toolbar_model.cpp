/*
 * Decides what the card toolbar and its share sheet say, working from the card alone with no
 * widget involved. The one real choice is whether the card carries a sale document: isVoucherCard
 * asks the export service, and the caption, the WhatsApp option and the option rows follow that
 * answer. The status and kind labels take the answer as a `voucher` flag instead, so a caller
 * should pass the same result for the card it saves.
 */
#include "widgets/export/card_toolbar_model.h"

#include "services/export/report_export_service.h"

namespace CardToolbarModel {
namespace {

// Built by a function, unlike the constant options below, because its title depends on the kind of
// card.
ShareOption pdfOption(bool voucher) {
  return {Action::pdf, voucher ? QStringLiteral("Descargar PDF A4") : QStringLiteral("Descargar PDF"),
          QStringLiteral("Documento listo para imprimir"), QColor(0xEF, 0x44, 0x44)};
}

const ShareOption kTicket{Action::ticket, QStringLiteral("Ticket 80mm"), QStringLiteral("Formato para ticketera POS"),
                          QColor(0x0E, 0xA5, 0xE9)};
const ShareOption kExcel{Action::excel, QStringLiteral("Exportar Excel"), QStringLiteral("Tabla editable (.xlsx / .csv)"),
                         QColor(0x10, 0xB9, 0x81)};
const ShareOption kImage{Action::image, QStringLiteral("Guardar Imagen"), QStringLiteral("Infografía PNG HD a color"),
                         QColor(0x8B, 0x5C, 0xF6)};
const ShareOption kMyFiles{Action::myFiles, QStringLiteral("Mis Archivos"), QStringLiteral("Abrir carpeta de reportes"),
                           QColor(0x63, 0x66, 0xF1)};

}  // namespace

bool isVoucherCard(const InsightCardModel& card) { return ReportExportService::hasSaleDocument(card); }

QString caption(const InsightCardModel& card) {
  return isVoucherCard(card) ? QStringLiteral("PDF · Ticket · WhatsApp") : QStringLiteral("PDF · Excel · Imagen · WhatsApp");
}

ShareOption whatsAppOption(const InsightCardModel& card) {
  return {Action::whatsApp, QStringLiteral("Enviar por WhatsApp"),
          isVoucherCard(card) ? QStringLiteral("Compartir comprobante al instante con tu cliente")
                              : QStringLiteral("Compartir resumen y reporte con tu equipo o socio"),
          QColor(0x22, 0xC5, 0x5E)};
}

QList<QList<ShareOption>> optionRows(const InsightCardModel& card) {
  // A voucher gets the PDF and ticket pair with Mis Archivos alone beneath it; another card gets
  // two full rows of two. The WhatsApp option is not among them and comes from whatsAppOption.
  if (isVoucherCard(card)) return {{pdfOption(true), kTicket}, {kMyFiles}};
  return {{pdfOption(false), kExcel}, {kImage, kMyFiles}};
}

// For excel and "tu Escritorio" the result is "✅ Excel guardado en tu Escritorio". The flag
// changes the wording for pdf alone.
QString successStatus(Action action, bool voucher, const QString& place) {
  const QString where = QStringLiteral(" en ") + place;
  switch (action) {
    case Action::pdf:
      return (voucher ? QStringLiteral("✅ Comprobante PDF A4 guardado") : QStringLiteral("✅ PDF guardado")) + where;
    case Action::excel:
      return QStringLiteral("✅ Excel guardado") + where;
    case Action::ticket:
      return QStringLiteral("✅ Ticket 80mm guardado") + where;
    case Action::image:
      return QStringLiteral("✅ Imagen HD del gráfico guardada") + where;
    // These two have no saved-file line, so the caller receives an empty string.
    case Action::whatsApp:
    case Action::myFiles:
      break;
  }
  return {};
}

QString previewKindLabel(Action action, bool voucher) {
  switch (action) {
    case Action::pdf:
      return voucher ? QStringLiteral("PDF A4") : QStringLiteral("PDF");
    case Action::excel:
      return QStringLiteral("Excel");
    case Action::ticket:
      return QStringLiteral("Ticket 80mm");
    case Action::image:
      return QStringLiteral("Imagen HD");
    case Action::whatsApp:
    case Action::myFiles:
      break;
  }
  return {};
}

}  // namespace CardToolbarModel
