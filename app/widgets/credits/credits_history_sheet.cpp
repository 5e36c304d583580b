/*
 * Draws the credits sheet from the current profile and replaces its whole content whenever a
 * change affects what it was built from. Opening it starts a server refresh and builds at once
 * from the figures already held; later figures arrive through the profile's change signal. Each
 * rebuild reads the profile, compares it with a snapshot of the last build, and lays out header,
 * summary, costs and charges from top to bottom. Widgets inside the content last only until the
 * next rebuild, so nothing outside should keep pointers to them.
 */
#include "widgets/credits/credits_history_sheet.h"

#include "services/session/credits_ledger.h"
#include "services/session/profile_service.h"
#include "theme/ixa_theme.h"
#include "widgets/common/ixa_icons.h"
#include "widgets/common/ixa_overlay_sheet.h"
#include "widgets/common/ixa_text_line.h"
#include "widgets/credits/credit_history.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
const QColor kGreen(0x2A, 0x9D, 0x5C);
const QColor kSky(0x0E, 0xA5, 0xE9);
const QColor kViolet(0x8B, 0x5C, 0xF6);

// One set of colours per mode, picked afresh on each build so that a mode switch recolours
// everything. The dark muted, border and box colours are translucent white, so they depend on the
// ground beneath them.
struct SheetColors {
  QColor ground, ink, muted, border, box;
  static SheetColors forMode(bool isDark) {
    if (isDark) return {QColor(0x18, 0x1A, 0x1C), Qt::white, QColor(255, 255, 255, 150), QColor(255, 255, 255, 26), QColor(255, 255, 255, 10)};
    return {Qt::white, QColor(0x18, 0x1A, 0x1C), QColor(0x6B, 0x72, 0x80), QColor(0xE6, 0xE9, 0xEB), QColor(0xF7, 0xF9, 0xF8)};
  }
};

// Takes the colour by value, so the shared accent constants stay opaque.
QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(alpha);
  return color;
}

// The rule is tied to the object name because labels are QFrames too: an unscoped border would be
// inherited by the texts placed inside. The caller's name must therefore be usable as a style
// sheet id.
QFrame* box(const QString& name, const QColor& fill, const QColor& border, int radius) {
  auto* frame = new QFrame;
  frame->setObjectName(name);
  frame->setStyleSheet(QStringLiteral("#%1{background:%2; border:1px solid %3; border-radius:%4px;}")
                           .arg(name, IxaTextLine::css(fill), IxaTextLine::css(border))
                           .arg(radius));
  return frame;
}

QLabel* iconTile(const QString& glyph, const QColor& color, int side) {
  auto* tile = new QLabel(glyph);
  tile->setFixedSize(side, side);
  tile->setAlignment(Qt::AlignCenter);
  // Glyph size and corner follow the side: a tile of 30 gets a 13.5 font and a radius of 10.
  tile->setFont(IxaTheme::font(side * 0.45, QFont::Bold));
  tile->setStyleSheet(QStringLiteral("color:%1; background:%2; border-radius:%3px;")
                          .arg(color.name(), IxaTextLine::css(withAlpha(color, 0.14)))
                          .arg(side / 3));
  return tile;
}

// Builds one charge: icon, description with an optional date under it, and the cost at the right.
// The look decides both glyph and colour, and the pill repeats the icon's colour.
QWidget* chargeRow(const CreditHistoryEntry& entry, const SheetColors& colors) {
  const CreditRowLook look = CreditHistory::look(entry);
  const QColor color = look == CreditRowLook::action ? kGreen : look == CreditRowLook::chart ? kViolet : kSky;
  const QString glyph = look == CreditRowLook::action ? QStringLiteral("⚡") : look == CreditRowLook::chart ? QStringLiteral("◔") : QStringLiteral("?");
  QFrame* row = box(QStringLiteral("chargeRow"), colors.box, colors.border, 12);
  // Kept as the enum's number (action 0, chart 1, question 2), so reordering CreditRowLook changes
  // the value stored on the row.
  row->setProperty("look", int(look));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(10, 8, 10, 8);
  line->setSpacing(10);
  line->addWidget(iconTile(glyph, color, 30));
  auto* lines = new QVBoxLayout;
  lines->setSpacing(1);
  QLabel* description = IxaTextLine::make(entry.description, 12.5, QFont::Bold, colors.ink, true);
  description->setObjectName(QStringLiteral("chargeDescription"));
  lines->addWidget(description);
  // Without a date no label is added, so the row closes up instead of leaving an empty line.
  if (!entry.date.isEmpty()) {
    QLabel* date = IxaTextLine::make(entry.date, 10.5, QFont::Medium, colors.muted, true);
    date->setObjectName(QStringLiteral("chargeDate"));
    lines->addWidget(date);
  }
  // The texts take the spare width, which holds the pill against the right edge.
  line->addLayout(lines, 1);
  // The minus is simply put in front, which works because listed entries have a cost above 0: 12
  // becomes "-12 cr.".
  QLabel* pill = IxaTextLine::make(QStringLiteral("-") + CreditHistory::creditsText(entry.credits), 11.5, QFont::ExtraBold, color);
  pill->setObjectName(QStringLiteral("chargePill"));
  pill->setStyleSheet(QStringLiteral("color:%1; background:%2; border-radius:10px; padding:3px 9px;")
                          .arg(color.name(), IxaTextLine::css(withAlpha(color, 0.14))));
  line->addWidget(pill);
  return row;
}
}  // namespace

IxaOverlaySheet* CreditsHistorySheet::open(QWidget* host) {
  ProfileService::instance().refreshCreditsFromServer();
  auto* sheet = new CreditsHistorySheet;
  // The size is worked out from the space the overlay passes in: 800 by 1000 gives 640 by 850, and
  // a width of 400 is used whole.
  auto* overlay = new IxaOverlaySheet(host, sheet, IxaOverlaySheet::Edge::bottom,
                                      [](QSize size) { return QSize(std::min(size.width(), 640), int(size.height() * 0.85)); });
  overlay->setObjectName(QStringLiteral("creditsHistoryOverlay"));
  // The sheet never closes itself; it only emits closeRequested, and whoever hosts it must connect
  // that signal, as here.
  connect(sheet, &CreditsHistorySheet::closeRequested, overlay, &IxaOverlaySheet::dismiss);
  return overlay;
}

CreditsHistorySheet::CreditsHistorySheet(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("creditsHistorySheet"));
  // A QWidget subclass does not paint a style sheet background without this attribute, and the
  // ground colour and rounded corners set in _rebuild would not show.
  setAttribute(Qt::WA_StyledBackground);
  _layout = new QVBoxLayout(this);
  _layout->setContentsMargins(0, 0, 0, 0);
  // With `this` as the receiver, Qt drops the connection when the sheet is destroyed. _rebuild
  // adds to _layout, so the layout has to exist before the first call below.
  connect(&ProfileService::instance(), &ProfileService::changed, this, &CreditsHistorySheet::_rebuild);
  _rebuild();
}

QWidget* CreditsHistorySheet::buildCreditTariffBadge(const QColor& color, const QString& cost, bool isDark,
                                                     const QString& subtitle, const QString& title) {
  const SheetColors colors = SheetColors::forMode(isDark);
  // The accent fill is stronger in dark mode, 0.15 against 0.08, while the border keeps the same
  // alpha in both.
  QFrame* badge = box(QStringLiteral("tariffBadge"), withAlpha(color, isDark ? 0.15 : 0.08), withAlpha(color, 0.4), 12);
  auto* lines = new QVBoxLayout(badge);
  lines->setContentsMargins(12, 10, 12, 10);
  lines->setSpacing(2);
  lines->addWidget(IxaTextLine::make(cost, 16, QFont::Black, color));
  lines->addWidget(IxaTextLine::make(title, 12.5, QFont::Bold, colors.ink, true));
  lines->addWidget(IxaTextLine::make(subtitle, 10.5, QFont::Medium, colors.muted, true));
  return badge;
}

// Runs once from the constructor and then on each profile change. It takes a snapshot of its
// inputs, stops if they match the last one, and otherwise discards the old content and builds a
// new one under the same outer layout.
void CreditsHistorySheet::_rebuild() {
  const ProfileService& service = ProfileService::instance();
  const bool isDark = service.isDarkMode();
  const UserProfile& user = service.profile();
  const SheetColors colors = SheetColors::forMode(isDark);
  // A notification that changes nothing shown keeps the content and its scroll position.
  QStringList shown{QString::number(isDark), user.company.name, user.currentEstablishment,
                    QString::number(user.creditsBalance), QString::number(user.creditsUsedToday),
                    QString::number(user.creditsPlanTotal), QString::number(user.creditsUsedMonth),
                    QString::number(user.lastCreditCost), user.lastCreditLabel};
  // Whole entries are compared as text, so a change in any field counts, even one no row shows. A
  // new figure added to the sheet must also join this list, or its changes will not trigger a
  // rebuild.
  for (const Json& entry : user.creditsHistory) shown << QString::fromUtf8(JsonValues::dumpUtf8(entry));
  // _content is null on the first run, so the first build goes ahead whatever the snapshot holds.
  if (_content && shown == _shown) return;
  _shown = std::move(shown);
  // Only the top corners are rounded, as the sheet is attached to the bottom edge of its overlay.
  setStyleSheet(QStringLiteral("#creditsHistorySheet{background:%1; border-top-left-radius:28px; border-top-right-radius:28px;}")
                    .arg(colors.ground.name()));
  if (_content) {
    // Deletion waits for the event loop, since a widget in the old content may still be handling
    // an event. Hiding it first takes it out of sight and out of the layout's space, so old and
    // new never share the sheet.
    _content->hide();
    _content->deleteLater();
  }
  _content = new QWidget;
  _layout->addWidget(_content);
  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(20, 10, 20, 16);
  column->setSpacing(12);

  auto* handle = new QFrame;
  handle->setFixedSize(44, 5);
  handle->setStyleSheet(QStringLiteral("background:%1; border-radius:2px;").arg(IxaTextLine::css(colors.border.darker(130))));
  column->addWidget(handle, 0, Qt::AlignHCenter);

  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  header->addWidget(iconTile(QStringLiteral("🕘"), kGreen, 40));
  auto* titles = new QVBoxLayout;
  titles->setSpacing(1);
  titles->addWidget(IxaTextLine::make(QStringLiteral("Historial de Créditos"), 17, QFont::ExtraBold, colors.ink));
  QLabel* place = IxaTextLine::make(user.company.name + QStringLiteral(" · ") + user.currentEstablishment, 11.5, QFont::Medium, colors.muted, true);
  place->setObjectName(QStringLiteral("sheetPlace"));
  titles->addWidget(place);
  // The stretch gives the titles the spare width and keeps the close button at the right.
  header->addLayout(titles, 1);
  auto* close = new QPushButton;
  close->setObjectName(QStringLiteral("closeSheet"));
  close->setCursor(Qt::PointingHandCursor);
  close->setFixedSize(34, 34);
  close->setIcon(IxaIcons::icon(IxaIcon::close, colors.ink, 20));
  close->setToolTip(QStringLiteral("Cerrar"));
  // The radius is half of the 34 pixel side, which makes the button a circle.
  close->setStyleSheet(QStringLiteral("QPushButton{background:%1; border:none; border-radius:17px;}").arg(IxaTextLine::css(colors.box)));
  connect(close, &QPushButton::clicked, this, &CreditsHistorySheet::closeRequested);
  header->addWidget(close, 0, Qt::AlignTop);
  column->addLayout(header);

  QFrame* summary = box(QStringLiteral("summaryBox"), colors.box, colors.border, 16);
  auto* summaryColumn = new QVBoxLayout(summary);
  summaryColumn->setContentsMargins(16, 12, 16, 12);
  summaryColumn->setSpacing(10);
  auto* figures = new QHBoxLayout;
  auto* balanceColumn = new QVBoxLayout;
  balanceColumn->setSpacing(2);
  balanceColumn->addWidget(IxaTextLine::make(QStringLiteral("SALDO DISPONIBLE"), 9.5, QFont::Bold, colors.muted));
  auto* balanceLine = new QHBoxLayout;
  balanceLine->setSpacing(6);
  auto* bolt = new QLabel;
  bolt->setPixmap(IxaIcons::pixmap(IxaIcon::bolt, kGreen, 22));
  balanceLine->addWidget(bolt);
  QLabel* balance = IxaTextLine::make(CreditHistory::creditsText(user.creditsBalance), 24, QFont::Black, colors.ink);
  balance->setObjectName(QStringLiteral("sheetBalance"));
  balanceLine->addWidget(balance);
  balanceLine->addStretch(1);
  balanceColumn->addLayout(balanceLine);
  // Only the balance side stretches; the month figures keep their own width beside the rule.
  figures->addLayout(balanceColumn, 1);
  auto* rule = new QFrame;
  rule->setFixedWidth(1);
  rule->setStyleSheet(QStringLiteral("background:%1;").arg(IxaTextLine::css(colors.border)));
  figures->addWidget(rule);
  auto* monthColumn = new QVBoxLayout;
  monthColumn->setSpacing(2);
  QLabel* plan = IxaTextLine::make(QStringLiteral("Plan mensual: ") + CreditHistory::creditsText(user.creditsPlanTotal), 11.5, QFont::Bold, colors.ink);
  plan->setObjectName(QStringLiteral("sheetPlan"));
  plan->setAlignment(Qt::AlignRight);
  monthColumn->addWidget(plan);
  QLabel* used = IxaTextLine::make(QStringLiteral("Usados ciclo: ") + CreditHistory::creditsText(user.creditsUsedMonth) + QStringLiteral(" · Hoy: ") +
                          CreditHistory::creditsText(user.creditsUsedToday),
                      10.5, QFont::Medium, colors.muted);
  used->setObjectName(QStringLiteral("sheetUsed"));
  used->setAlignment(Qt::AlignRight);
  monthColumn->addWidget(used);
  figures->addLayout(monthColumn);
  summaryColumn->addLayout(figures);
  auto* progress = new QProgressBar;
  progress->setObjectName(QStringLiteral("monthProgress"));
  // A thousand steps move the thin bar more smoothly than whole percents. The fraction is already
  // held to 0..1: 250 used of a plan of 2000 gives 0.125, so the value is 125, and use beyond the
  // plan stays at 1000.
  progress->setRange(0, 1000);
  progress->setValue(int(CreditHistory::monthProgress(user.creditsUsedMonth, user.creditsPlanTotal) * 1000));
  progress->setTextVisible(false);
  progress->setFixedHeight(5);
  progress->setStyleSheet(QStringLiteral("QProgressBar{background:%1; border:none; border-radius:2px;}"
                                         "QProgressBar::chunk{background:%2; border-radius:2px;}")
                              .arg(IxaTextLine::css(withAlpha(kGreen, 0.15)), kGreen.name()));
  summaryColumn->addWidget(progress);
  column->addWidget(summary);

  column->addWidget(IxaTextLine::make(QStringLiteral("Costo por operación:"), 12.5, QFont::Bold, colors.ink));
  auto* badges = new QHBoxLayout;
  badges->setSpacing(10);
  // Costs come from the ledger's constants, the same ones the empty message below quotes, so both
  // texts follow a change of price. Equal stretch gives the two badges equal width.
  badges->addWidget(buildCreditTariffBadge(kSky, CreditHistory::creditsText(CreditsLedger::kQuestionCost), isDark, QStringLiteral("Consultas y @ixa"), QStringLiteral("Preguntar")), 1);
  badges->addWidget(buildCreditTariffBadge(kGreen, CreditHistory::creditsText(CreditsLedger::kActionCost), isDark, QStringLiteral("Comprobantes/Compras"), QStringLiteral("Hacer Acción")), 1);
  column->addLayout(badges);

  column->addWidget(IxaTextLine::make(QStringLiteral("Movimientos del ciclo actual:"), 12.5, QFont::Bold, colors.ink));
  // The list falls back to the last charge, so it is empty only when no entry qualifies and the
  // last cost is not above 0.
  const QList<CreditHistoryEntry> entries = CreditHistory::listed(user.creditsHistory, user.lastCreditCost, user.lastCreditLabel);
  if (entries.isEmpty()) {
    QFrame* empty = box(QStringLiteral("emptyHistory"), Qt::transparent, colors.border, 14);
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(16, 22, 16, 22);
    QLabel* message = IxaTextLine::make(QStringLiteral("Aún no hay cargos registrados en este ciclo. Tus preguntas (%1) y acciones (%2) aparecerán aquí.")
                                               .arg(CreditHistory::creditsInWords(CreditsLedger::kQuestionCost),
                                                    CreditHistory::creditsInWords(CreditsLedger::kActionCost)),
                           11.5, QFont::Medium, colors.muted);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(message);
    column->addWidget(empty);
    // With no scroll area to fill the height, this stretch keeps the sections at the top. The
    // early return means that anything added below appears only when there are charges.
    column->addStretch(1);
    return;
  }
  auto* scroller = new QScrollArea;
  scroller->setObjectName(QStringLiteral("chargeList"));
  scroller->setFrameShape(QFrame::NoFrame);
  // The list follows the viewport's width, so rows fit it and the horizontal bar can stay off.
  scroller->setWidgetResizable(true);
  scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Lets the sheet's ground show behind the rows. The child selectors stop at the list widget, so
  // the rows, one level deeper, keep their own fill.
  scroller->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget{background:transparent;}"));
  auto* list = new QWidget;
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(6);
  for (const CreditHistoryEntry& entry : entries) rows->addWidget(chargeRow(entry, colors));
  // Takes up leftover height, so a few rows stay compact at the top instead of being spread out.
  rows->addStretch(1);
  scroller->setWidget(list);
  // The only stretching item in the column: the charges scroll while the header, summary and costs
  // stay in view.
  column->addWidget(scroller, 1);
}
