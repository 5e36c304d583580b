#pragma once
// The PDF of an issued sale document: the 80 mm till ticket, whose page grows to hold every item,
// or the A4 page, whose items continue on further pages under a repeated table header.
#include "services/export/sale_document.h"

#include <QByteArray>
#include <QString>

namespace SaleDocumentPdf {

struct Output {
  QByteArray bytes;
  // Why nothing was drawn (an unreadable item list, a total too large for words); empty otherwise.
  QString error;
};

// "ticket80" draws the ticket; every other format the A4 page.
Output build(const SaleDocument& document, const QString& format);

}  // namespace SaleDocumentPdf
