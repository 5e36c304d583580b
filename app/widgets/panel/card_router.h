#pragma once
// Which view a reply card gets in the response panel, and the data card's decisions: which views
// apply, the view actually shown, and how a table row becomes a tile. Pure functions.
#include "models/chat_message.h"

#include <QString>

class ChartableRowsCache;

namespace CardRouter {

enum class Route {
  voucherReceipt,
  salePreview,
  customerVerified,
  customerRegistration,
  saleItems,
  cashOpen,
  conversational,
  dataCard,
};

Route route(const InsightCardModel& card, const ChatMessage* message);
// Distinct per card (and message or editing flag), so a change builds the view anew.
QString viewKey(Route route, const InsightCardModel& card, const ChatMessage* message, bool modifyingPreview);

// Header title of the pre-sale preview (with its number when there is one).
QString previewTitle(const InsightCardModel& card, std::optional<qint64> salePrevId, bool modifyingPreview);
QString saleItemsTitle(const QString& docType);

struct Availability {
  bool hasChart = false;
  bool hasList = false;
  bool hasText = false;
  int rowCount = 0;
};

Availability availability(const InsightCardModel& card, const ChatMessage* message, ChartableRowsCache& chartableRows);
// The view shown for this build; the stored view tab is left as it is.
QString effectiveView(const QString& viewTab, const Availability& available);
// The view switch is shown when at least two views apply.
bool showsViewSwitch(const Availability& available);

// Text above the chart: the spoken text, else the reply's first line, without "**".
QString chartExcerpt(const ChatMessage& message);

struct RowTile {
  QString title;
  QString amount;
  QString meta;
  QString badge;
  QString detail;
};

// A row's tile; each field holds at most the start of its cell that a tile's lines can show.
RowTile rowTile(const Json& row);
constexpr qsizetype kShownTileLength = 2000;
// The rows the list shows.
constexpr int kMaxListedRows = 25;
// The figures the strip shows; a count stands for the rest, which the exports hold.
constexpr int kMaxShownFigures = 12;

}  // namespace CardRouter
