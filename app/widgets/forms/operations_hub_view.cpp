// The operations hub: header, the five quick tabs, and either the presets ranked for the user's
// profile or the pinned tab's form.
#include "services/session/profile_service.h"
#include "widgets/forms/sale_voucher.h"
#include "widgets/forms/form_layout.h"
#include "widgets/forms/form_text.h"
#include "widgets/forms/hub_presets.h"
#include "widgets/panel/dynamic_environment_cards.h"
#include "widgets/panel/dynamic_environment_cards_state.h"
#include "widgets/panel/operation_views.h"
#include "widgets/panel/panel_sections.h"
#include "widgets/panel/panel_widgets.h"
#include "widgets/panel/response_area_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTransform>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <utility>

namespace {

// Opaque ARGB for the icon beside the preset list's caption.
constexpr unsigned kGreen = 0xFF2A9D5C;

constexpr int kTabFadeMs = 180;

// The tab marked at the last draw, so a newly marked or unmarked tab fades to its new look.
QString& lastMarkedTab() {
  // Kept outside the widgets because each draw builds new tabs, and the old ones cannot say which
  // was marked. It starts empty, which equals no tab, so a hub first drawn with a pinned tab fades
  // that tab in.
  static QString id;
  return id;
}

// Moves each channel, alpha included, in a straight line: t = 0 gives from, t = 1 gives to, and a
// channel going from 0.2 to 0.6 stands at 0.3 when t is 0.25.
QColor mix(const QColor& from, const QColor& to, double t) {
  return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                          float(from.greenF() + (to.greenF() - from.greenF()) * t),
                          float(from.blueF() + (to.blueF() - from.blueF()) * t),
                          float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

// Gives both ends of a fade: quickTab calls it once for the present marking and once for the
// previous one. The two branches differ only in fill, border and border width, and fadeLook relies
// on that by blending just those three.
PanelBox::Look tabLook(const HubQuickTab& tab, bool selected, bool isDark) {
  const PanelColors colors = PanelColors::forMode(isDark);
  const QColor accent = QColor::fromRgba(tab.accent);
  if (selected) return {PanelColors::alpha(accent, isDark ? 0.24 : 0.14), {}, accent, 1.3, 11, {}};
  return {isDark ? QColor(0xFF23262A) : QColor(0xFFF1F5F9), {}, PanelColors::alpha(colors.secondary, 0.25), 1.0, 11, {}};
}

// Runs the change of look on a tab that is already built. The animation is a child of the tab, so
// a tab deleted halfway through its fade takes the animation with it.
void fadeLook(PanelTapTarget* target, const PanelBox::Look& from, const PanelBox::Look& to) {
  auto* fade = new QVariantAnimation(target);
  fade->setDuration(kTabFadeMs);
  fade->setStartValue(0.0);
  fade->setEndValue(1.0);
  // Both looks are captured by value because the fade outlasts the caller's locals. Naming the tab
  // as context ends the connection when the tab is destroyed.
  QObject::connect(fade, &QVariantAnimation::valueChanged, target, [target, from, to](const QVariant& value) {
    const double t = value.toDouble();
    // Starting from the final look leaves the unblended values at their end state from the first
    // tick. The border width, for one, passes 1.15 halfway from 1.0 to 1.3.
    PanelBox::Look look = to;
    look.fill = mix(from.fill, to.fill, t);
    look.border = mix(from.border, to.border, t);
    look.borderWidth = from.borderWidth + (to.borderWidth - from.borderWidth) * t;
    target->setLook(look);
  });
  // The tab was constructed with its final look, so it is put back to the old one before the fade
  // starts; otherwise the end state could show for a moment first.
  target->setLook(from);
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// The marking is passed in twice, as it is now and as it was at the last draw; the difference
// between the two decides whether the tab fades.
QWidget* quickTab(const HubQuickTab& tab, bool selected, bool wasSelected, DynamicEnvironmentCardsState* state,
                  bool isDark) {
  const PanelColors colors = PanelColors::forMode(isDark);
  const QColor accent = QColor::fromRgba(tab.accent);
  const PanelBox::Look look = tabLook(tab, selected, isDark);
  // The id is copied because the handler outlives the loop that supplies the tab. The state is
  // held as a plain pointer and must outlive the button.
  auto* button = new PanelTapTarget(look, [state, id = tab.id] {
    state->actionTab = id;
    state->actionPinned = true;
    // Runs on each tap of the voucher tab, also when that tab is already pinned. The notification
    // comes last, so whoever reacts to it finds the tab, the pin and the voucher all updated.
    if (id == QLatin1String("voucher")) SaleVoucher::startFresh(*state);
    state->notifyChanged();
  });
  button->setObjectName(QStringLiteral("hubTab_") + tab.id);
  button->setAccessibleName(tab.label);
  button->setCheckable(true);
  button->setChecked(selected);
  auto* row = new QHBoxLayout(button);
  row->setContentsMargins(10, 7, 12, 7);
  row->setSpacing(6);
  row->addWidget(new PanelIconView(tab.icon, selected ? accent : colors.secondary, 15));
  auto* label = new ElidedText(tab.label, panelFont(10.5, selected ? 900 : 600), selected ? colors.primary : colors.secondary);
  // Fixed at the full text size so that the tab keeps its whole name; the button's Fixed policy
  // below then holds the tab to its contents.
  label->setFixedSize(label->sizeHint());
  row->addWidget(label);
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // A redraw that leaves the marking as it was starts no fade. With instant animations the look
  // given to the constructor simply stands.
  if (selected != wasSelected && !DynamicEnvironmentCards::animationsInstant()) {
    fadeLook(button, tabLook(tab, wasSelected, isDark), look);
  }
  return button;
}

QWidget* presetRow(const HubPreset& preset, bool first, DynamicEnvironmentCardsState* state, bool isDark) {
  const PanelColors colors = PanelColors::forMode(isDark);
  const QColor accent = QColor::fromRgba(preset.accent);
  // The first row has the stronger border, marking the best ranked preset. The handler keeps its
  // own copy of the preset, since the list in presetList is gone by the time of a tap.
  auto* row = new PanelTapTarget({isDark ? QColor(0xFF23262A) : QColor(Qt::white), {},
                                  first ? PanelColors::alpha(accent, 0.55) : PanelColors::alpha(colors.secondary, 0.22),
                                  first ? 1.4 : 1.0, 12, {}},
                                 [state, preset] {
                                   state->actionTab = preset.tab;
                                   // The fresh start precedes the document type, so whatever it
                                   // resets, the preset's own type is written afterwards and
                                   // stays.
                                   if (preset.tab == QLatin1String("voucher")) SaleVoucher::startFresh(*state);
                                   // A preset without a document type leaves the state's current
                                   // one alone.
                                   if (preset.docType) state->docType = *preset.docType;
                                   state->actionPinned = true;
                                   state->notifyChanged();
                                 });
  row->setObjectName(QStringLiteral("hubPreset_") + preset.key);
  // As wide as the list: its title and subtitle end in "…" where the panel is narrower than them.
  row->setSizePolicy(QSizePolicy::Preferred, row->sizePolicy().verticalPolicy());
  row->setAccessibleName(preset.title);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(10, 9, 10, 9);
  line->setSpacing(10);
  auto* tile = new PanelBox({PanelColors::alpha(accent, 0.16), {}, Qt::transparent, 1, 10, {}});
  // The 36 pixel tile less a margin of 9 on each side leaves exactly the 18 pixels of the icon.
  tile->setFixedSize(36, 36);
  auto* tileLayout = new QHBoxLayout(tile);
  tileLayout->setContentsMargins(9, 9, 9, 9);
  tileLayout->addWidget(new PanelIconView(preset.icon, accent, 18));
  line->addWidget(tile);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(new ElidedText(preset.title, panelFont(11.5, 800), colors.primary));
  texts->addWidget(new ElidedText(preset.subtitle, panelFont(10, 500), colors.secondary));
  // The stretch gives the texts all the spare width, which pushes the chevron to the right end.
  line->addLayout(texts, 1);
  // The down arrow turned to point right: the row opens its form.
  auto* chevron = new QLabel;
  // Positive angles turn clockwise in Qt, so minus 90 takes an arrow from down to right.
  chevron->setPixmap(PanelIcons::pixmap(PanelIcon::arrowDown, colors.secondary, 14).transformed(QTransform().rotate(-90)));
  line->addWidget(chevron);
  return row;
}

QWidget* presetList(DynamicEnvironmentCardsState* state, bool isDark) {
  const PanelColors colors = PanelColors::forMode(isDark);
  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("hubPresetList"));
  auto* column = FormLayout::column(list, 8);
  QHBoxLayout* caption = FormLayout::heading(PanelIcon::sparkles, QColor::fromRgba(kGreen),
                                             QString::fromUtf8("ACCIONES PREDETERMINADAS (SEGÚN TU PERFIL)"), 9.5,
                                             colors.secondary);
  column->addLayout(caption);
  // The ranking gets its scores through a callback, so HubPresets is handed a lookup by key and
  // not the profile itself. Scores are asked for again each time the list is built.
  const ProfileService& profile = ProfileService::instance();
  const QList<HubPreset> presets =
      HubPresets::ranked([&profile](const QString& key) { return profile.getPriorityScoreForCategory(key); });
  for (int i = 0; i < presets.size(); ++i) column->addWidget(presetRow(presets[i], i == 0, state, isDark));
  return list;
}

// Chooses the form by tab id. An id without a branch here ends at the voucher builder, so a new
// quick tab needs its own branch. The card may be null.
QWidget* pinnedForm(const InsightCardModel* card, const OperationViewContext& context) {
  const QString& tab = context.state.actionTab;
  if (tab == QLatin1String("open_cash")) {
    // This form alone gets a holder, because a line of text goes above its section.
    auto* holder = new QWidget;
    auto* column = FormLayout::column(holder, 8);
    column->addWidget(FormText::line(QStringLiteral("Apertura inmediata de turno de caja en tu sucursal activa:"), 11, 700,
                                     PanelColors::forMode(context.isDark).primary));
    column->addWidget(OperationViews::interactiveCashOpenSection(context));
    return holder;
  }
  if (tab == QLatin1String("close_cash")) return OperationViews::interactiveCashCloseSection(context);
  if (tab == QLatin1String("payment")) return OperationViews::interactivePaymentRecordSection(card, context);
  // An empty card for the forms that take a reference, used when the hub has no card. Being
  // static, it stays valid for a form that keeps the reference after this call.
  static const InsightCardModel noCard;
  if (tab == QLatin1String("customer")) {
    return OperationViews::interactiveCustomerRegistrationSection(card ? *card : noCard, context);
  }
  return OperationViews::interactiveVoucherBuilderSection(card ? *card : noCard, context);
}

}  // namespace

namespace OperationViews {

// Whether a tab is pinned decides the subtitle, the way back to the list, the marked tab and the
// body. It is read once, so these agree within one build.
QWidget* manualActionsHubPanel(const InsightCardModel* card, const OperationViewContext& context) {
  DynamicEnvironmentCardsState* state = &context.state;
  ResponseAreaController* controller = &context.controller;
  const bool isDark = context.isDark;
  const PanelColors colors = PanelColors::forMode(isDark);
  const bool pinned = state->actionPinned;

  auto* hub = new QWidget;
  hub->setObjectName(QStringLiteral("manualActionsHub"));
  auto* column = FormLayout::column(hub, 12);

  const QString subtitle = pinned ? QString::fromUtf8("Completa los datos o díselo por voz a Ixa")
                                  : ProfileService::instance().profilePrimaryUsageSummary();
  QWidget* header = PanelSections::headerRow(PanelIcon::bolt, isDark, subtitle,
                                             QStringLiteral("Centro de Operaciones (Hacer)"),
                                             [controller] { controller->closePopup(); });
  if (pinned) {
    auto* listing = makePanelChip(PanelIcon::list, 13, QStringLiteral("Listado"), colors.secondary, colors.primary,
                                  panelFont(10, 800),
                                  {PanelColors::alpha(colors.secondary, 0.12), {}, Qt::transparent, 1, 9, {}},
                                  QMargins(8, 5, 9, 5), [state] {
                                    // Only the pin is cleared; actionTab keeps its last id.
                                    state->actionPinned = false;
                                    state->notifyChanged();
                                  });
    listing->setObjectName(QStringLiteral("hubListado"));
    // After the close control, at the row's right end.
    auto* row = static_cast<QHBoxLayout*>(header->layout());
    row->addSpacing(6);
    row->addWidget(listing);
  }
  column->addWidget(header);

  // Tests the pin because actionTab still names a tab after a return to the list.
  const QString marked = pinned ? state->actionTab : QString();
  // Reads the old mark and stores the new one in one step, once per build and before the tabs are
  // made. Going from "payment" to "voucher" fades the first tab out and the second in.
  const QString previous = std::exchange(lastMarkedTab(), marked);
  QList<QWidget*> tabs;
  // Stays null when no tab is marked, and is passed to the strip like that.
  QWidget* markedTab = nullptr;
  for (const HubQuickTab& tab : HubPresets::quickTabs()) {
    tabs.append(quickTab(tab, marked == tab.id, previous == tab.id, state, isDark));
    if (marked == tab.id) markedTab = tabs.last();
  }
  column->addWidget(horizontalStrip(tabs, 6, QStringLiteral("hubQuickTabs"), markedTab));

  column->addWidget(pinned ? pinnedForm(card, context) : presetList(state, isDark));
  return hub;
}

}  // namespace OperationViews
