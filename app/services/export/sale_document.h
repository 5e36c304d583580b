#pragma once
// The fields and line items of an issued sale document, read from an answer card's sale-document
// data with a default for everything missing; both sale-document layouts draw from it.
#include "models/chat_message.h"

#include <QDateTime>
#include <QList>
#include <QString>

struct SaleDocumentItem {
  QString item;
  QString name;
  QString qty;
  QString unit;
  QString price;
  QString total;
};

struct SaleDocument {
  QString ruc;
  QString companyName;
  QString tradeName;
  QString establishmentAddress;
  QString ubigeo;
  QString phone;
  QString email;
  QString documentTitle;
  QString documentNumber;
  QString customerName;
  QString customerDocLabel;
  QString customerDoc;
  QString customerAddress;
  QString issueDate;
  QString issueTime;
  QString seller;
  QString observation;
  QString paymentCondition;
  QString paymentMethod;
  QString trackingUrl;
  double total = 0;
  QList<SaleDocumentItem> items;

  // Why the card cannot be read (a present "items" that is not a list); empty when it can.
  QString error;

  static SaleDocument fromCard(const QString& establishmentName, const InsightCardModel& card,
                               const QString& companyName, const QDateTime& now, const QString& publicWebUrl);

};
