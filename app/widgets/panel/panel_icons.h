#pragma once
// The symbols of the response panel and its dock, painted from vector paths in any colour.
#include <QColor>
#include <QPixmap>

enum class PanelIcon {
  question,
  bolt,
  groups,
  arrowDown,
  bellRinging,
  dashboard,
  close,
  wallet,
  trendingUp,
  sparkles,
  insights,
  receipt,
  receiptLong,
  verified,
  personCheck,
  personAdd,
  pointOfSale,
  editNote,
  eye,
  barChart,
  list,
  notes,
  mic,
  people,
  calendar,
  award,
  pieChart,
  clock,
  qrCode,
  phone,
  payments,
  trophy,
  inventory,
  moneyOff,
  verifiedUser,
  copy,
  lockOpen,
  lockClock,
  briefcase,
  quote,
};

class PanelIcons {
 public:
  static QPixmap pixmap(PanelIcon icon, const QColor& color, double size, qreal devicePixelRatio = 2.0);
};
