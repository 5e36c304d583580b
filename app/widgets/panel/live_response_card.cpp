/*
 * Turns the latest card and its message into the widget tree shown in the panel. build asks
 * CardRouter for a route; the operation routes get a shared frame of header and form sections,
 * conversation gets its own section, and the rest goes to dataCard, which shows figures, a view
 * switch and one of chart, list or text. The widgets keep no choices of their own: handlers write
 * to the shared state or call the controller, and the views are built again from there. Texts are
 * capped in width and elided, so long server data cannot stretch the panel.
 */
#include "widgets/panel/live_response_card.h"

#include "core/chart_colors.h"
#include "widgets/charts/chart_block.h"
#include "widgets/panel/answer_text.h"
#include "widgets/panel/card_predicates.h"
#include "widgets/panel/card_router.h"
#include "widgets/panel/dynamic_environment_cards_state.h"
#include "widgets/panel/panel_sections.h"
#include "widgets/panel/panel_widgets.h"
#include "widgets/panel/response_area_controller.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using CardRouter::Route;

namespace LiveResponseCard {

namespace {

constexpr int kWidestAmount = 150;

QColor vibrant(const QString& label, int index) { return QColor::fromRgba(ChartColors::resolveVibrantChartColor(label, index)); }

// The callback runs on a later click, when the context reference may be gone, so it captures the
// controller's address and not the context. The controller has to outlive the widgets that hold
// the callback.
std::function<void()> closer(const LiveCardContext& context) {
  ResponseAreaController* controller = &context.operations.controller;
  return [controller] { controller->closePopup(); };
}

QVBoxLayout* column(QWidget* owner) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

QWidget* newVoucherChip(const LiveCardContext& context) {
  const QColor green(0x2A9D5C);
  ResponseAreaController* controller = &context.operations.controller;
  auto* chip = new PanelTapTarget({PanelColors::alpha(green, 0.12), {}, Qt::transparent, 1, 8, {}},
                                  [controller] { controller->openManualComposer(QStringLiteral("voucher")); });
  auto* row = new QHBoxLayout(chip);
  row->setContentsMargins(8, 4, 8, 4);
  auto* text = new ElidedText(QStringLiteral("+ Nuevo"), panelFont(10.5, 800), green);
  // The text is pinned to its natural width, so it is not elided when the header runs short of
  // room.
  text->setFixedSize(text->sizeHint());
  row->addWidget(text);
  chip->setAccessibleName(QStringLiteral("+ Nuevo"));
  // Taken last, once the row holds the text, so that the size covers both the text and the
  // margins.
  chip->setFixedSize(chip->sizeHint());
  return chip;
}

// Holds only what differs between the operation headers; operationRoute adds the theme, the close
// action and the trailing widget.
struct RouteHeader {
  PanelIcon icon;
  QString title;
  std::optional<QString> subtitle;
};

// Frames an operation view: the header, then `gap` pixels, then the body widgets in list order
// with 10 pixels between neighbours. The layout makes the new view the parent of every body
// widget, so callers pass freshly built widgets and do not delete them. The key becomes the object
// name, by which the view can be found.
QWidget* operationRoute(const QString& key, const RouteHeader& header, const LiveCardContext& context,
                        QList<QWidget*> body, QWidget* trailing = nullptr, int gap = 9) {
  auto* view = new QWidget;
  view->setObjectName(key);
  auto* layout = column(view);
  layout->addWidget(
      PanelSections::headerRow(header.icon, context.operations.isDark, header.subtitle, header.title, closer(context), trailing));
  layout->addSpacing(gap);
  for (int i = 0; i < body.size(); ++i) {
    if (i > 0) layout->addSpacing(10);
    layout->addWidget(body[i]);
  }
  return view;
}

// One figure of the strip: a coloured dot with the label, the value, and a trend line if there is
// one. The label and the index pick the accent, and the same accent tints the background and
// border, more strongly in the dark theme.
QWidget* figureTile(const CardItem& item, int index, bool isDark) {
  const PanelColors colors = PanelColors::forMode(isDark);
  const QColor accent = vibrant(item.label, index);
  auto* tile = new PanelBox({PanelColors::alpha(accent, isDark ? 0.16 : 0.09), isDark ? QColor(0x2A2D31) : QColor(Qt::white),
                             PanelColors::alpha(accent, isDark ? 0.45 : 0.35), 1.1, 12, {}});
  auto* layout = new QVBoxLayout(tile);
  layout->setContentsMargins(10, 8, 10, 8);
  layout->setSpacing(0);
  auto* labelRow = new QHBoxLayout;
  labelRow->setSpacing(5);
  auto* dot = new PanelBox({accent, {}, Qt::transparent, 1, 3, Qt::transparent});
  dot->setFixedSize(6, 6);
  labelRow->addWidget(dot);
  auto* label = new ElidedText(item.label.toUpper(), panelFont(8.6, 800, 0.3), colors.secondary);
  // Fixed at the natural width up to 150 pixels: a 90 pixel label keeps 90, a 400 pixel one is
  // elided at 150. The value and the trend below follow the same rule with 170, so a tile is as
  // narrow as its texts allow.
  label->setFixedWidth(std::min(label->sizeHint().width(), 150));
  labelRow->addWidget(label);
  layout->addLayout(labelRow);
  layout->addSpacing(3);
  auto* value = new ElidedText(item.value, panelFont(13.2, 900), colors.primary);
  value->setObjectName(QStringLiteral("figureValue"));
  value->setFixedWidth(std::min(value->sizeHint().width(), 170));
  layout->addWidget(value);
  if (item.trend && !item.trend->isEmpty()) {
    // Only a value equal to false turns the trend red; otherwise it keeps the tile's accent.
    const QColor trendColour = item.isPositive == false ? QColor(0xF43F5E) : accent;
    auto* trend = new ElidedText(*item.trend, panelFont(9.2, 800), trendColour);
    trend->setObjectName(QStringLiteral("figureTrend"));
    trend->setFixedWidth(std::min(trend->sizeHint().width(), 170));
    layout->addWidget(trend);
  }
  return tile;
}

// A pill does not change its own look when pressed. It is drawn selected or not from
// `currentView`, and a press only records the new tab in the state and announces it; the highlight
// moves when the views are built again.
QWidget* viewTabPill(const QColor& colour, const QString& currentView, PanelIcon icon, const QString& value, bool isDark,
                     const QString& label, DynamicEnvironmentCardsState& state) {
  const PanelColors colors = PanelColors::forMode(isDark);
  const bool selected = currentView == value;
  PanelBox::Look look;
  look.radius = 9;
  if (selected) {
    look.fill = colour;
    look.fillEnd = PanelColors::alpha(colour, 0.78);
    look.shadow = PanelColors::alpha(colour, 0.35);
  }
  // The handler outlives this call, so it holds the state's address and its own copy of the value.
  DynamicEnvironmentCardsState* target = &state;
  auto* pill = new PanelTapTarget(look, [target, value] {
    // Written before the announcement, because listeners read the tab from the state.
    target->viewTab = value;
    target->notifyChanged();
  });
  pill->setObjectName(QStringLiteral("viewTab_") + value);
  pill->setCheckable(false);
  pill->setAccessibleName(label);
  auto* row = new QHBoxLayout(pill);
  row->setContentsMargins(6, 6, 6, 6);
  row->setSpacing(4);
  row->addStretch();
  row->addWidget(new PanelIconView(icon, selected ? QColor(Qt::white) : colors.secondary, 12.5));
  auto* text = new ElidedText(label, panelFont(9.8, selected ? 900 : 700), selected ? QColor(Qt::white) : colors.primary);
  // With its width capped at the natural size the text takes no spare room, so the two stretches
  // share it and keep icon and label centred.
  text->setMaximumWidth(text->sizeHint().width());
  row->addWidget(text);
  row->addStretch();
  return pill;
}

// One list row: an accent bar, the title with an optional amount chip, a line of meta text and
// badge, and a boxed detail. CardRouter::rowTile has already picked these texts out of the JSON.
// An empty amount or detail drops its part altogether, spacing included, so sparse rows stay
// short.
QWidget* rowTileView(const Json& row, int index, bool isDark) {
  const PanelColors colors = PanelColors::forMode(isDark);
  const CardRouter::RowTile tile = CardRouter::rowTile(row);
  // The badge names the colour when there is one, and the title steps in for rows without it.
  const QColor accent = vibrant(tile.badge.isEmpty() ? tile.title : tile.badge, index);
  auto* box = new PanelBox({colors.surface, {}, PanelColors::alpha(accent, 0.34), 1, 11, {}});
  box->setObjectName(QStringLiteral("rowTile"));
  auto* outer = new QHBoxLayout(box);
  outer->setContentsMargins(10, 9, 10, 9);
  outer->setSpacing(9);
  auto* bar = new PanelBox({accent, {}, Qt::transparent, 1, 2, {}});
  bar->setFixedWidth(4);
  outer->addWidget(bar);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  // The stretch of 1 gives the title whatever width the chip leaves, over at most two lines.
  top->addWidget(new ElidedText(tile.title, panelFont(11.4, 800), colors.primary, 2), 1);
  if (!tile.amount.isEmpty()) {
    auto* chip = new PanelBox({PanelColors::alpha(accent, isDark ? 0.18 : 0.10), {}, PanelColors::alpha(accent, 0.38), 1, 7, {}});
    auto* chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(7, 3, 7, 3);
    auto* amount = new ElidedText(tile.amount, panelFont(11.2, 900), accent);
    // Any amount fits; a longer text in its place is cut, and leaves the title its room.
    amount->setFixedSize(std::min(amount->sizeHint().width(), kWidestAmount), amount->sizeHint().height());
    chipRow->addWidget(amount);
    top->addWidget(chip, 0, Qt::AlignTop);
  }
  texts->addLayout(top);
  if (!tile.meta.isEmpty() || !tile.badge.isEmpty()) {
    texts->addSpacing(4);
    auto* metaRow = new QHBoxLayout;
    metaRow->setSpacing(6);
    // Added even when the meta text is empty: its stretch fills the line and pushes the badge to
    // the right edge.
    metaRow->addWidget(new ElidedText(tile.meta, panelFont(9.7, 600), colors.secondary), 1);
    if (!tile.badge.isEmpty()) {
      auto* badge = new PanelBox({PanelColors::alpha(accent, isDark ? 0.22 : 0.12), {}, Qt::transparent, 1, 5, {}});
      auto* badgeRow = new QHBoxLayout(badge);
      badgeRow->setContentsMargins(6, 2, 6, 2);
      auto* badgeText = new ElidedText(tile.badge, panelFont(8.6, 800), accent);
      // 103 pixels of text plus the 6 pixel margins on both sides make the badge's maximum of 115,
      // so the two numbers have to change together.
      badgeText->setFixedWidth(std::min(badgeText->sizeHint().width(), 103));
      badgeRow->addWidget(badgeText);
      badge->setMaximumWidth(115);
      metaRow->addWidget(badge);
    }
    texts->addLayout(metaRow);
  }
  if (!tile.detail.isEmpty()) {
    texts->addSpacing(4);
    auto* detail = new PanelBox({isDark ? PanelColors::alpha(Qt::white, 0.04) : QColor(0xF8FAFC), {},
                                 isDark ? PanelColors::alpha(Qt::white, 0.08) : QColor(0xE2E8F0), 1, 6, {}});
    auto* detailRow = new QHBoxLayout(detail);
    detailRow->setContentsMargins(7, 5, 7, 5);
    detailRow->addWidget(new ElidedText(tile.detail, panelFont(9.4, 500), colors.secondary, 2));
    texts->addWidget(detail);
  }
  outer->addLayout(texts, 1);
  return box;
}

QWidget* textBox(const QString& text, double radius, bool isDark) {
  auto* box = new PanelBox({PanelColors::forMode(isDark).surface, {}, Qt::transparent, 1, radius, {}});
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(11, 10, 11, 10);
  layout->addWidget(PanelSections::formattedAnswerText(text, isDark));
  return box;
}

}  // namespace

// Builds the card for answers that carry data. Availability says which of chart, list and text
// this card can offer, and effectiveView settles the tab last chosen against it. The header and
// the figures come first whatever the view; only the part under the switch depends on it.
QWidget* dataCard(const InsightCardModel& card, const LiveCardContext& context) {
  const bool isDark = context.operations.isDark;
  DynamicEnvironmentCardsState& state = context.operations.state;
  const ChatMessage* message = context.message;
  const CardRouter::Availability available = CardRouter::availability(card, message, state.chartableRows);
  // From here on `view` is used and not state.viewTab, so the highlighted pill and the content
  // below it agree.
  const QString view = CardRouter::effectiveView(state.viewTab, available);

  auto* card_ = new QWidget;
  card_->setObjectName(CardRouter::viewKey(Route::dataCard, card, message, false));
  // Exposes the view actually drawn, which can differ from the tab held in the state.
  card_->setProperty("effectiveView", view);
  auto* layout = column(card_);
  layout->addWidget(PanelSections::headerRow(PanelIcon::insights, isDark, card.subtitle, card.title, closer(context)));

  if (!card.items.isEmpty()) {
    layout->addSpacing(10);
    QList<QWidget*> tiles;
    // Figures past the cap are counted, not dropped silently: three too many end the strip with
    // "+3 más".
    const int shown = int(std::min<qsizetype>(card.items.size(), CardRouter::kMaxShownFigures));
    for (int i = 0; i < shown; ++i) tiles.append(figureTile(card.items[i], i, isDark));
    if (card.items.size() > shown) {
      auto* rest = new ElidedText(QStringLiteral("+%1 más").arg(card.items.size() - shown), panelFont(11, 800),
                                  PanelColors::forMode(isDark).secondary);
      rest->setObjectName(QStringLiteral("figuresRest"));
      tiles.append(rest);
    }
    layout->addWidget(horizontalStrip(tiles, 7));
  }

  if (CardRouter::showsViewSwitch(available)) {
    layout->addSpacing(9);
    auto* bar = new PanelBox({isDark ? PanelColors::alpha(QColor(0x0F172A), 0.85) : PanelColors::alpha(QColor(0xE2E8F0), 0.75),
                              {}, isDark ? PanelColors::alpha(Qt::white, 0.08) : PanelColors::alpha(Qt::black, 0.06), 1, 11, {}});
    bar->setObjectName(QStringLiteral("viewSwitch"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(4);
    // Each pill has a stretch of 1, so two pills take half the bar each and three take a third.
    if (available.hasChart) {
      row->addWidget(viewTabPill(QColor(0x06B6D4), view, PanelIcon::barChart, QStringLiteral("chart"), isDark,
                                 QString::fromUtf8("Gráfico"), state), 1);
    }
    if (available.hasList) {
      row->addWidget(viewTabPill(QColor(0x8B5CF6), view, PanelIcon::list, QStringLiteral("table"), isDark,
                                 QStringLiteral("Listado (%1)").arg(available.rowCount), state), 1);
    }
    if (available.hasText) {
      row->addWidget(viewTabPill(QColor(0x10B981), view, PanelIcon::notes, QStringLiteral("summary"), isDark,
                                 QStringLiteral("Texto"), state), 1);
    }
    layout->addWidget(bar);
  }

  // The view's name and its availability are both tested, so a view without content falls through
  // to the text. If there is no text either, the card ends after its figures and switch.
  if (view == QLatin1String("chart") && available.hasChart) {
    if (available.hasText) {
      layout->addSpacing(8);
      auto* excerpt = new PanelBox({isDark ? PanelColors::alpha(QColor(0x2A9D5C), 0.08) : QColor(0xF0FDF4), {},
                                    Qt::transparent, 1, 10, {}});
      auto* excerptRow = new QHBoxLayout(excerpt);
      excerptRow->setContentsMargins(10, 7, 10, 7);
      // `message` is a pointer, and hasText is the only guard before it is dereferenced here and
      // in the branches below. Availability must therefore report text only when a message is
      // present.
      excerptRow->addWidget(new ElidedText(CardRouter::chartExcerpt(*message), panelFont(10.2, 600),
                                           PanelColors::forMode(isDark).primary, 2));
      layout->addWidget(excerpt);
    }
    layout->addSpacing(8);
    // Missing labels or points become empty lists. The chart block works on state.chart, which the
    // area's state owns, so the style and period chosen there outlast this widget when the panel
    // is rebuilt.
    layout->addWidget(new ChartBlock(card, isDark, card.chartLabels.value_or(QStringList()),
                                     card.chartPoints.value_or(QList<double>()), state.chart));
  } else if (view == QLatin1String("table") && available.hasList) {
    if (available.hasText) {
      layout->addSpacing(9);
      // Above the list only the opening paragraph is shown, which leaves the room to the rows; the
      // text view has the whole message.
      layout->addWidget(textBox(AnswerText::firstParagraph(message->text), 11, isDark));
    }
    layout->addSpacing(8);
    const QList<Json> rows = card.tableRows.value_or(QList<Json>{});
    // Rows past kMaxListedRows are left out of the list. The number in the list's tab comes from
    // the availability, not from this loop.
    for (int i = 0; i < std::min<qsizetype>(rows.size(), CardRouter::kMaxListedRows); ++i) {
      layout->addWidget(rowTileView(rows[i], i, isDark));
      layout->addSpacing(7);
    }
  } else if (available.hasText) {
    layout->addSpacing(10);
    layout->addWidget(textBox(message->text, 13, isDark));
  }
  return card_;
}

// Entry point for a card. Each operation case returns a complete view, and only Route::dataCard
// leaves the switch to reach the call at the end. The card and message decide the route, while the
// state's modifying flag, document type and pre-sale id only vary what is shown inside it.
QWidget* build(const InsightCardModel& card, const LiveCardContext& context) {
  const ChatMessage* message = context.message;
  const OperationViewContext& ops = context.operations;
  const Route route = CardRouter::route(card, message);
  // The modifying flag goes into the key because one route covers both the preview and its editing
  // form. dataCard makes its own key, with the flag always false.
  const QString key = CardRouter::viewKey(route, card, message, ops.state.modifyingPreview);
  switch (route) {
    case Route::voucherReceipt: {
      // Case is folded before the comparison; a document type that does not match gets the receipt
      // title.
      const bool quotation = CardPredicates::mapText(card.voucherData, "doc_type").toLower() == QLatin1String("cotizacion");
      return operationRoute(key,
                            {PanelIcon::verified,
                             quotation ? QString::fromUtf8("Cotización Oficial Generada")
                                       : QStringLiteral("Comprobante Oficial Emitido"),
                             QStringLiteral("Registrado en Korvalis")},
                            context, {OperationViews::officialVoucherPreview(card, ops)}, newVoucherChip(context), 10);
    }
    case Route::salePreview: {
      // One flag picks the icon, title, subtitle and body together, so the header cannot announce
      // an edit above a read-only preview.
      const bool modifying = ops.state.modifyingPreview;
      const RouteHeader header{
          modifying ? PanelIcon::editNote : PanelIcon::eye,
          CardRouter::previewTitle(card, ops.state.salePrevId, modifying),
          modifying ? QStringLiteral("Cambia cualquier dato y actualiza tu vista previa")
                    : QString::fromUtf8("Aún no emitido · Revisa o cambia datos antes de confirmar")};
      return operationRoute(key, header, context,
                            {modifying ? OperationViews::interactiveVoucherBuilderSection(card, ops)
                                       : OperationViews::salePrevPreviewSection(card, ops)});
    }
    case Route::customerVerified: {
      // The flag changes only the header's two texts. Both cases show the credential card followed
      // by the voucher form, so a sale can go on from the customer just found or registered.
      const bool existed = card.customerData && JsonValues::isTrue(*card.customerData, "already_existed");
      return operationRoute(
          key,
          {PanelIcon::personCheck,
           existed ? QStringLiteral("Cliente Verificado en Sede") : QString::fromUtf8("Cliente Registrado con Éxito"),
           existed ? QStringLiteral("Ficha oficial activa en Korvalis") : QStringLiteral("Validado en RENIEC / SUNAT")},
          context,
          {OperationViews::verifiedCustomerCredentialCard(*card.customerData, ops),
           OperationViews::interactiveVoucherBuilderSection(card, ops)});
    }
    case Route::customerRegistration:
      return operationRoute(key,
                            {PanelIcon::personAdd, QStringLiteral("Registrar Cliente (RENIEC / SUNAT)"),
                             QString::fromUtf8("Ingresa el DNI o RUC o díctalo por voz")},
                            context, {OperationViews::interactiveCustomerRegistrationSection(card, ops)});
    case Route::saleItems:
      return operationRoute(key,
                            {PanelIcon::receipt, CardRouter::saleItemsTitle(ops.state.docType),
                             QString::fromUtf8("Llena los campos aquí o díctalo todo por audio")},
                            context, {OperationViews::interactiveVoucherBuilderSection(card, ops)});
    case Route::cashOpen:
      return operationRoute(key,
                            {PanelIcon::pointOfSale, QString::fromUtf8("Apertura Rápida de Caja"), context.establishmentName},
                            context, {OperationViews::interactiveCashOpenSection(ops)});
    case Route::conversational: {
      ResponseAreaController* controller = &ops.controller;
      // This section brings its own header, so it skips operationRoute and is handed three actions
      // instead: send a text, open the voucher composer and close the popup.
      return PanelSections::conversationalSection(
          &card, ops.isDark, message, context.companyName, context.establishmentName,
          {context.send, [controller] { controller->openManualComposer(QStringLiteral("voucher")); }, closer(context)});
    }
    // There is no default label, so a compiler that checks switches over enums can warn when a new
    // Route has no case. Until it gets one, such a route is drawn as a data card.
    case Route::dataCard: break;
  }
  return dataCard(card, context);
}

}  // namespace LiveResponseCard
