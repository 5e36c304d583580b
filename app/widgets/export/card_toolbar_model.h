#pragma once
// What the card toolbar offers for a card, decided without a window: the caption, the share
// sheet's options in their rows, and the status line after each save.
#include "models/chat_message.h"

#include <QColor>
#include <QList>
#include <QString>

namespace CardToolbarModel {

enum class Action { whatsApp, pdf, ticket, excel, image, myFiles };

struct ShareOption {
  Action action;
  QString title;
  QString subtitle;
  QColor accent;
};

// An issued sale document: its data map holds at least one entry.
bool isVoucherCard(const InsightCardModel& card);
QString caption(const InsightCardModel& card);
// The sheet's rows under the WhatsApp option: two tiles, then one or two.
QList<QList<ShareOption>> optionRows(const InsightCardModel& card);
ShareOption whatsAppOption(const InsightCardModel& card);
// The status line after a successful save of that kind in `place` ("tu Escritorio", "la carpeta …").
QString successStatus(Action action, bool voucher, const QString& place);
// The kind label the download preview receives.
QString previewKindLabel(Action action, bool voucher);

}  // namespace CardToolbarModel
