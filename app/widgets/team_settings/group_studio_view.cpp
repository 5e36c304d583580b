/*
 * Edits a group's name, look, eyes and automation in tabs, with a last tab that hosts the
 * automatic sends. The unsaved design lives in _fields: choices write to it and have the page
 * redrawn from it, while typing and the glow slider update just the affected widgets so that the
 * control in use stays alive. Eye choices are also shown on the mascot before anything is saved.
 * Saving sends _fields, takes over the id that comes back and redraws. Group data for the dialogs
 * is looked up in the host's current overview when needed, not kept here.
 */
#include "widgets/team_settings/group_studio_view.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include "services/session/profile_service.h"
#include "services/team/team_catalogues.h"
#include "widgets/common/column_grid_layout.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/keyboard_place.h"
#include "widgets/mascot/ixa_mascot_widget.h"
#include "widgets/mascot/ixa_resting_eyes_avatar.h"
#include "widgets/team_settings/automatic_sends_view.h"
#include "widgets/team_settings/clear_or_delete_group_dialog.h"
#include "widgets/team_settings/group_permissions_sheet.h"
#include "widgets/team_settings/team_group_look.h"
#include "widgets/team_settings/team_settings_actions.h"
#include "widgets/team_settings/team_sheet_parts.h"

using namespace TeamSheetParts;

namespace {
const QColor kGreen(0x10, 0xB9, 0x81);
constexpr int kTabAnimationMs = 180;
constexpr int kExpressionAnimationMs = 190;
constexpr int kColourDotSize = 12;

// Draws a round swatch for a palette chip. The pixmap has twice the logical size on both sides, 24
// by 24 pixels for a dot of 12, which keeps the edge smooth on dense screens.
QIcon colourDot(const QColor& colour) {
  QPixmap dot(kColourDotSize * 2, kColourDotSize * 2);
  // Set before the painter opens, so the painter works in logical units and an ellipse of 12 fills
  // the 24 pixels.
  dot.setDevicePixelRatio(2.0);
  // A new pixmap holds undefined pixels, so the corners around the dot must be cleared.
  dot.fill(Qt::transparent);
  QPainter painter(&dot);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawEllipse(QRectF(0, 0, kColourDotSize, kColourDotSize));
  return QIcon(dot);
}

// Makes a titled white box and returns it. The layout inside is handed back through content, which
// must not be null; the title is already in it, so whatever the caller adds lands below.
QWidget* card(const QString& title, QWidget* parent, QVBoxLayout** content) {
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("studioCard"));
  // The selector is tied to the object name, so the controls inside the card do not get its
  // border.
  box->setStyleSheet(themed(QStringLiteral("#studioCard { background: #FFFFFF; border: 1px solid #E2E8F0; border-radius: 16px; }")));
  *content = new QVBoxLayout(box);
  (*content)->setContentsMargins(14, 12, 14, 12);
  (*content)->setSpacing(10);
  (*content)->addWidget(text(title, 14, QFont::Black, colors().text, box));
  return box;
}

// Adds a caption and a line edit below it to the given layout, and returns the edit for the caller
// to connect. Callers listen to textEdited, which fires on typing and not when code sets the text.
QLineEdit* field(const QString& label, const QString& value, QWidget* parent, QVBoxLayout* into) {
  into->addWidget(text(label, 11, QFont::Bold, colors().muted, parent));
  auto* edit = lineField(value, parent);
  edit->setMinimumHeight(36);
  edit->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: %2; border: 1px solid %3; border-radius: 10px; padding: 0 10px; }")
                          .arg(css(colors().text), css(colors().base), css(colors().border)));
  into->addWidget(edit);
  return edit;
}
}  // namespace

GroupStudioView::GroupStudioView(TeamSettingsHost host, QWidget* parent) : QWidget(parent), _host(std::move(host)) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // The page shows through: the studio is drawn in the page's theme.
  setStyleSheet(controlsStyle());
  auto* inner = new QWidget;
  _column = new QVBoxLayout(inner);
  _column->setContentsMargins(14, 12, 14, 14);
  outer->addWidget(TeamUi::scrolling(inner));
  // Comes last, because rebuild() inserts the page into _column.
  rebuild();
}

// Read from the profile at each call, so a redraw shows the company name as it is then.
QString GroupStudioView::companyName() const { return ProfileService::instance().profile().company.name; }

// Finds the group being edited in the overview as it stands now, which may differ from what was
// loaded into the fields. The result is empty when the overview does not hold that id, so callers
// must test it.
std::optional<Json> GroupStudioView::studioGroup() const {
  return TeamSettingsDecisions::findGroup(*_host.currentOverview(), _fields.groupId);
}

// Replaces the whole design with the given group's, dropping unsaved edits. Without a step the
// current tab stays; a step out of range is clamped, so -1 opens the first tab.
void GroupStudioView::loadGroupIntoStudio(const Json& group, std::optional<int> step) {
  _fields = StudioDesign::loadGroup(group);
  // Marks the new group's expression as already shown, so the next drawing of the eyes tab does
  // not animate a change from the previous group's expression.
  _shownExpression = _fields.eyeExpression;
  const int shownStep = _step;
  if (step) _step = std::clamp(*step, 0, StudioDesign::kStepCount - 1);
  rebuild();
  // Sent when the tab really moved, compared after clamping, and after the redraw so that
  // listeners find the new page in place.
  if (_step != shownStep) emit stepChanged(_step);
}

// Starts an unsaved design from the given persona and eyes. The current tab is kept, and the
// mascot takes the new eyes at once.
void GroupStudioView::prepareNewGroupInStudio(const QString& persona, const QString& eyeHex, double eyeGlow,
                                              const QString& eyeExpression) {
  _fields = StudioDesign::newGroup(companyName(), persona, eyeHex, eyeGlow, eyeExpression);
  rebuild();
  preview(true);
}

// Moves to a tab, clamped to the valid range. Unlike loading a group, it emits stepChanged even
// when the tab is the one already shown.
void GroupStudioView::setStep(int step) {
  _step = std::clamp(step, 0, StudioDesign::kStepCount - 1);
  rebuild();
  emit stepChanged(_step);
}

// Shows the unsaved eyes on the mascot through a static call. Choosing a persona or an expression
// and starting a new group send the expression along; changes of colour or glow send colour and
// glow without it.
void GroupStudioView::preview(bool withExpression) {
  IxaMascotWidget::setAgentEyeTheme(IxaAgentService::parseHexColor(_fields.eyeHex).rgba(), _fields.eyeGlow,
                                    withExpression ? _fields.eyeExpression : QString());
}

void GroupStudioView::emitHeaderEyes() {
  emit headerEyesChanged(_fields.persona, _fields.eyeHex, _fields.eyeGlow, _fields.eyeExpression);
}

// Updates the header texts in place instead of redrawing, because it is called while the user
// types and a redraw would replace the field being typed in. The labels are tested first, since
// the automatic sends tab draws no header card.
void GroupStudioView::refreshTitles() {
  if (_headerTitle) _headerTitle->setText(StudioDesign::displayTitle(_fields, companyName()));
  if (_headerSummary) _headerSummary->setText(StudioDesign::summaryLine(_fields, companyName()));
  emit studioHeaderChanged();
}

// Applies a slider move without rebuild(), which would destroy the slider in the middle of a drag.
// It therefore has to refresh by hand what depends on the glow: the pill, the preset chips, the
// header avatar, the mascot and the titles.
void GroupStudioView::applyGlow(double glow) {
  _fields.eyeGlow = glow;
  const QColor eye = IxaAgentService::parseHexColor(_fields.eyeHex);
  if (_glowPill)
    _glowPill->setText(TeamCatalogues::glowLabel(glow) + QStringLiteral(" · ") + QString::number(StudioDesign::glowPercent(glow)) +
                       QLatin1Char('%'));
  // A preset chip lights up or goes out as the slider passes its value.
  for (const auto& [button, value] : _glowPresets)
    if (button) styleChip(button, StudioDesign::isGlowPresetSelected(glow, value), eye);
  if (_headerAvatar) _headerAvatar->setBrightness(glow);
  preview(false);
  emitHeaderEyes();
  refreshTitles();
}

// Replaces the page with one drawn from _fields, _step and _saving. State that must outlive a
// redraw belongs in members, because the widgets of the old page are dropped.
void GroupStudioView::rebuild() {
  // The new page's control of the same name takes the keyboard from the one that goes.
  const KeyboardPlace keys = KeyboardPlace::ofFocusIn(this);
  setStyleSheet(controlsStyle());
  // The list points to buttons of the page about to go. Only the eyes tab fills it again, so
  // without this the old entries would pile up.
  _glowPresets.clear();
  // Gives _content its new widget, which the builders below use as parent, so it has to run before
  // them.
  auto* column = freshContent(_content, this, 12);
  column->addWidget(buildTabs());
  // The automatic sends tab is a view of its own and gets neither the header card nor the save
  // button.
  if (_step == 3) {
    // The tab chosen stays when the user leaves the studio and comes back.
    auto* sends = new AutomaticSendsView(_host, _routineModeTab, _content);
    connect(sends, &AutomaticSendsView::modeTabChanged, this, [this](const QString& mode) { _routineModeTab = mode; });
    column->addWidget(sends);
  } else {
    column->addWidget(buildHeaderCard());
    column->addWidget(_step == 0 ? buildNameStep() : _step == 1 ? buildEyesStep() : buildAutomationStep());
    // An id of 0 means the group does not exist yet, so the button offers to create it; any other
    // id offers to save changes. The tick is left out while saving.
    auto* save = new ActionButton((_saving ? QStringLiteral("") : QStringLiteral("✓  ")) +
                                      (_fields.groupId != 0 ? QStringLiteral("Guardar Cambios y Aplicar al IXA")
                                                            : QStringLiteral("Crear Grupo y Aplicar al IXA")),
                                  QColor(0x05, 0x96, 0x69), Qt::white, _content);
    save->setObjectName(QStringLiteral("studioSaveButton"));
    // The button is new after each redraw, so its busy state has to be set again from _saving.
    if (_saving) save->setBusy(true);
    connect(save, &QPushButton::clicked, this, &GroupStudioView::saveStudioGroupAndApplyToCompanyIxa);
    column->addWidget(save);
  }
  column->addStretch();
  // Index 0 puts the page ahead of anything else the column holds.
  _column->insertWidget(0, _content);
  // Shown now: laid out while still hidden, the page would be empty for a moment and lose its scroll.
  _content->show();
  // The controls that can take the keyboard back must exist by now, so this follows the building
  // and showing of the page.
  keys.restore();
  emit studioHeaderChanged();
}

// Draws the tab strip and records which tab it showed. The label list must have an entry for each
// step, as the loop up to kStepCount indexes into it.
QWidget* GroupStudioView::buildTabs() {
  static const char* const labels[] = {"🪪 1. Nombre y Diseño", "👁️ 2. Ojos y Brillo", "🏢 3. IXA Empresa", "⚡ 4. Envíos Automáticos"};
  const QColor eye = IxaAgentService::parseHexColor(_fields.eyeHex);
  auto* strip = new QWidget(_content);
  // The tabs take a second row where the page is too narrow for one.
  auto* row = new FlowLayout(strip, 6, 6);
  for (int index = 0; index < StudioDesign::kStepCount; ++index) {
    const QColor accent = index == 3 ? kGreen : eye;
    auto* tab = chip(QString::fromUtf8(labels[index]), index == _step, accent, strip);
    tab->setObjectName(QStringLiteral("studioStep_") + QString::number(index));
    // The chip is told its state in the last drawing and its state now. Going from tab 0 to tab 2,
    // chip 0 gets true then false, chip 2 gets false then true, and the others get false twice and
    // have nothing to animate.
    animateChip(tab, index == _shownStep, index == _step, accent, kTabAnimationMs);
    connect(tab, &QPushButton::clicked, this, [this, index] { setStep(index); });
    row->addWidget(tab);
  }
  // Recorded after the loop, which still needs the old value. A redraw on the same tab then finds
  // no change to animate.
  _shownStep = _step;
  return strip;
}

// Builds the card above the first three tabs and keeps pointers to its avatar, title and summary,
// so that typing and the glow slider can update them without a redraw.
QWidget* GroupStudioView::buildHeaderCard() {
  const QColor eye = IxaAgentService::parseHexColor(_fields.eyeHex);
  auto* box = new QWidget(_content);
  box->setObjectName(QStringLiteral("studioHeader"));
  box->setStyleSheet(themed(QStringLiteral("#studioHeader { background: #FFFFFF; border: 1px solid %1; border-radius: 16px; }").arg(css(eye, 0.45))));
  auto* row = new QHBoxLayout(box);
  _headerAvatar = new IxaRestingEyesAvatar(eye, 46, _fields.persona, _fields.eyeGlow, _fields.eyeExpression, true, box);
  row->addWidget(_headerAvatar);
  auto* words = new QVBoxLayout();
  // The links take a second row where the page is too narrow for one.
  auto* chips = new FlowLayout(nullptr, 6, 4);
  // A group with id 12 shows "GRUPO #12"; id 0 shows the new group label.
  chips->addWidget(pill(_fields.groupId != 0 ? QStringLiteral("GRUPO #") + QString::number(_fields.groupId) : QStringLiteral("NUEVO GRUPO"),
                        eye, QColor(eye.red(), eye.green(), eye.blue(), 38), box));
  // Adds one action link to the chip row. It is used just while the card is being built, so
  // holding the plain box and layout pointers is enough.
  const auto linkTo = [this, box, chips](const QString& label, const QColor& color, std::function<void()> act) {
    auto* link = new QPushButton(label, box);
    link->setFlat(true);
    link->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; border: none;").arg(css(color)));
    // Saving redraws the page at its start and at its end, so the links go off and come back with
    // the flag.
    link->setEnabled(!_saving);
    connect(link, &QPushButton::clicked, this, std::move(act));
    chips->addWidget(link);
  };
  // A new group has no stored record to configure or empty, so these links need a positive id.
  if (_fields.groupId > 0) {
    linkTo(QStringLiteral("🛡️ Funciones"), kGreen, [this] {
      // The group is looked up at the click and not when the link is drawn, so the sheet starts
      // from current data. If the overview no longer has it, nothing opens.
      if (const auto group = studioGroup()) showGroupPermissionsSheet(this, *group, _host);
    });
    linkTo(QStringLiteral("Vaciar"), QColor(0xF5, 0x9E, 0x0B), [this] {
      if (const auto group = studioGroup()) showClearOrDeleteGroupDialog(this, *group, false, _host);
    });
  }
  // The limit is 1 here and 0 above: group 1 can be configured and emptied from this card but gets
  // no delete link.
  if (_fields.groupId > 1) linkTo(QStringLiteral("Eliminar"), QColor(0xEF, 0x44, 0x44), [this] { deleteCurrentStudioGroup(); });
  words->addLayout(chips);
  _headerTitle = oneLine(StudioDesign::displayTitle(_fields, companyName()), 16, QFont::Black, colors().text, box);
  _headerTitle->setObjectName(QStringLiteral("studioHeaderTitle"));
  words->addWidget(_headerTitle);
  _headerSummary = text(StudioDesign::summaryLine(_fields, companyName()), 11.5, QFont::Normal, colors().muted, box);
  words->addWidget(_headerSummary);
  row->addLayout(words, 1);
  return box;
}

// Builds the navigation at the foot of a step. A negative previous step means there is nothing to
// go back to, and the back button is left out.
QWidget* GroupStudioView::stepButtons(int previous, int next, const QString& nextLabel) {
  auto* strip = new QWidget(_content);
  // Side by side where both labels fit, one above the other in a phone's width.
  auto* row = new ColumnGridLayout(2, 6);
  strip->setLayout(row);
  if (previous >= 0) {
    auto* back = new ActionButton(QStringLiteral("Anterior"), Qt::white, colors().text, strip);
    connect(back, &QPushButton::clicked, this, [this, previous] { setStep(previous); });
    row->addWidget(back);
  }
  auto* forward = new ActionButton(nextLabel, kGreen, Qt::white, strip);
  connect(forward, &QPushButton::clicked, this, [this, next] { setStep(next); });
  row->addWidget(forward);
  return strip;
}

// Builds the first tab. Text edits go straight into _fields and refresh the headers, while an icon
// or style choice redraws the page to move the highlight.
QWidget* GroupStudioView::buildNameStep() {
  const QColor eye = IxaAgentService::parseHexColor(_fields.eyeHex);
  QVBoxLayout* column = nullptr;
  QWidget* box = card(QStringLiteral("🪪 1. Nombre y Diseño del Grupo"), _content, &column);
  auto* name = field(QStringLiteral("Nombre del Grupo (ej. Ventas, Caja Central, Despacho)"), _fields.name, box, column);
  name->setObjectName(QStringLiteral("studioNameField"));
  // The headers follow every keystroke; the fields keep their focus.
  connect(name, &QLineEdit::textEdited, this, [this](const QString& value) {
    _fields.name = value;
    refreshTitles();
  });
  auto* title = field(QStringLiteral("Nombre de IXA en este grupo y empresa"), _fields.title, box, column);
  title->setObjectName(QStringLiteral("studioTitleField"));
  connect(title, &QLineEdit::textEdited, this, [this](const QString& value) {
    _fields.title = value;
    refreshTitles();
  });

  column->addWidget(text(QStringLiteral("Icono / Insignia del Grupo:"), 12, QFont::Bold, colors().text, box));
  ChipGrid icons(6);
  for (const QString& icon : StudioDesign::groupIcons()) {
    auto* tile = chip(icon, icon == _fields.iconEmoji, eye, box);
    tile->setObjectName(QStringLiteral("studioIcon_") + icon);
    tile->setFixedSize(40, 36);
    // The icon is captured by value, since the handler runs after the loop has ended.
    connect(tile, &QPushButton::clicked, this, [this, icon] { _fields.iconEmoji = icon; rebuild(); });
    icons.addWidget(tile);
  }
  column->addLayout(icons.layout());
  column->addWidget(text(QStringLiteral("Estilo Visual de la Píldora del Grupo:"), 12, QFont::Bold, colors().text, box));
  ChipGrid styles(3);
  for (const StudioDesign::Choice& style : StudioDesign::pillStyles()) {
    auto* button = chip(style.label, style.key == _fields.nameStyle, eye, box);
    button->setObjectName(QStringLiteral("studioStyle_") + style.key);
    connect(button, &QPushButton::clicked, this, [this, key = style.key] { _fields.nameStyle = key; rebuild(); });
    styles.addWidget(button);
  }
  column->addLayout(styles.layout());

  // Access settings belong to a stored group, so a new one does not show this row.
  if (_fields.groupId > 0) {
    const auto group = studioGroup();
    // An empty object stands in when the group is not found, so that a look can still be made; the
    // lines below test the group before using its counts.
    const TeamGroupLook look = TeamGroupLook::of(group.value_or(Json::object()));
    // A restricted group with 3 people allowed and 5 functions on reads "🔒 3 autorizado(s) · 5/8
    // funciones activas". A group missing from the overview reads as open to the whole team with
    // 8/8.
    const QString functions = QString::number(group ? look.activeCapabilities : 8) + QStringLiteral("/8 funciones activas");
    const QString access = group && look.restricted
                               ? QStringLiteral("🔒 ") + QString::number(look.allowedCount) + QStringLiteral(" autorizado(s) · ") + functions
                               : QStringLiteral("🌐 Todo el equipo · ") + functions;
    auto* accessRow = new QHBoxLayout();
    auto* words = new QVBoxLayout();
    words->addWidget(text(QStringLiteral("🛡️ Personas y funciones del grupo"), 12.5, QFont::Bold, colors().text, box));
    words->addWidget(text(access, 11.5, QFont::Normal, colors().muted, box));
    accessRow->addLayout(words, 1);
    auto* configure = new ActionButton(QStringLiteral("Configurar"), Qt::white, QColor(0x05, 0x96, 0x69), box);
    connect(configure, &QPushButton::clicked, this, [this] {
      if (const auto found = studioGroup()) showGroupPermissionsSheet(this, *found, _host);
    });
    accessRow->addWidget(configure);
    column->addLayout(accessRow);
  }
  // -1 leaves out the back button, as this is the first step.
  column->addWidget(stepButtons(-1, 1, QStringLiteral("Siguiente: Ojos y Brillo")));
  return box;
}

// Builds the persona, expression, colour and glow choices. The chips redraw the page and then
// preview the result; the slider goes through applyGlow() instead, so that it is not replaced
// during a drag.
QWidget* GroupStudioView::buildEyesStep() {
  const QColor eye = IxaAgentService::parseHexColor(_fields.eyeHex);
  QVBoxLayout* column = nullptr;
  QWidget* box = card(QStringLiteral("👁️ 2. Color del Ojo por Grupo e Iluminosidad"), _content, &column);
  column->addWidget(text(QStringLiteral("El cuerpo de IXA siempre conserva su Escudo de Hoja Verde y Rostro Carbón. Solo sus "
                                        "Ojos de Energía cambian de color e iluminosidad."),
                         11.5, QFont::Normal, colors().muted, box));
  column->addWidget(text(QStringLiteral("Agente Especialista Asociado:"), 12, QFont::Bold, colors().text, box));
  ChipGrid personas(5);
  // The personas come from the overview, with the built-in catalogue used when the overview has no
  // such entry.
  for (const Json& persona : TeamCatalogues::objectsOf(_host.currentOverview()->value("ixa_personas", TeamCatalogues::personas()))) {
    const QString key = JsonValues::text(persona, {"key"}, QStringLiteral("chief"));
    // The chip is coloured with the persona's own eye colour and not with the one chosen for the
    // group.
    auto* button = chip(JsonValues::text(persona, {"short_name"}, QStringLiteral("IXA")), key == _fields.persona,
                        IxaAgentService::parseHexColor(TeamPersonaLook::eyeHex(key)), box);
    button->setObjectName(QStringLiteral("studioPersona_") + key);
    connect(button, &QPushButton::clicked, this, [this, key] {
      StudioDesign::choosePersona(_fields, key);
      rebuild();
      preview(true);
    });
    personas.addWidget(button);
  }
  column->addLayout(personas.layout());

  column->addWidget(text(QStringLiteral("Expresión Ocular OLED por Grupo (8 Geometrías):"), 12, QFont::Bold, colors().text, box));
  ChipGrid expressions(4);
  for (const StudioDesign::Choice& expression : StudioDesign::eyeExpressions()) {
    const bool chosen = expression.key == _fields.eyeExpression;
    // A chip holding a face and two lines: it grows with them.
    auto* button = new LayoutButton(box);
    button->setCursor(Qt::PointingHandCursor);
    styleChip(button, chosen, eye);
    button->setObjectName(QStringLiteral("studioExpression_") + expression.key);
    // Works like the tab chips: the old and new states differ just for the expression left and the
    // one picked, so those two animate.
    animateChip(button, expression.key == _shownExpression, chosen, eye, kExpressionAnimationMs);
    button->setMinimumSize(150, 48);
    auto* row = new QHBoxLayout(button);
    // The face is drawn with the group's present colour, persona and glow but with this chip's
    // expression, so the chips can be compared as they would look.
    auto* avatar = new IxaRestingEyesAvatar(eye, 28, _fields.persona, _fields.eyeGlow, expression.key, chosen, button);
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(avatar);
    auto* words = new QVBoxLayout();
    for (QLabel* label : {text(expression.label, 11.5, QFont::Bold, chosen ? eye : colors().text, button),
                          text(expression.detail, 10, QFont::Normal, colors().muted, button)}) {
      // Without this the labels could take the mouse from the button they lie on. The avatar gets
      // the same treatment above.
      label->setAttribute(Qt::WA_TransparentForMouseEvents);
      words->addWidget(label);
    }
    row->addLayout(words);
    connect(button, &QPushButton::clicked, this, [this, key = expression.key] {
      _fields.eyeExpression = key;
      rebuild();
      preview(true);
      emitHeaderEyes();
    });
    expressions.addWidget(button);
  }
  column->addLayout(expressions.layout());
  // Updated after the loop: done earlier, the old and new expression would be equal and no chip
  // would animate.
  _shownExpression = _fields.eyeExpression;

  column->addWidget(text(QStringLiteral("Paleta de Energía para los Ojos de IXA:"), 12, QFont::Bold, colors().text, box));
  ChipGrid palette(5);
  for (const StudioDesign::Choice& colour : StudioDesign::eyePalette()) {
    // Both sides are put in upper case, so a stored "#10b981" still matches a palette entry
    // written "#10B981".
    auto* button = chip(colour.label, colour.key.toUpper() == _fields.eyeHex.toUpper(), QColor(colour.key), box);
    button->setObjectName(QStringLiteral("studioEye_") + colour.key);
    // The dot keeps the chip's own colour whether it is chosen or not.
    button->setIcon(colourDot(QColor(colour.key)));
    button->setIconSize(QSize(kColourDotSize, kColourDotSize));
    connect(button, &QPushButton::clicked, this, [this, hex = colour.key] {
      _fields.eyeHex = hex;
      rebuild();
      preview(false);
      emitHeaderEyes();
    });
    palette.addWidget(button);
  }
  column->addLayout(palette.layout());

  auto* glowRow = new QHBoxLayout();
  glowRow->addWidget(text(QStringLiteral("Iluminosidad de los Ojos:"), 12, QFont::Bold, colors().text, box), 1);
  _glowPill = pill(TeamCatalogues::glowLabel(_fields.eyeGlow) + QStringLiteral(" · ") +
                       QString::number(StudioDesign::glowPercent(_fields.eyeGlow)) + QLatin1Char('%'),
                   eye, QColor(eye.red(), eye.green(), eye.blue(), 38), box);
  glowRow->addWidget(_glowPill);
  column->addLayout(glowRow);
  auto* slider = new QSlider(Qt::Horizontal, box);
  slider->setObjectName(QStringLiteral("studioGlowSlider"));
  // Positions stand for steps of 0.05 starting at 0.5: position 0 is a glow of 0.5, position 10 is
  // 1.0 and position 30 is 2.0.
  slider->setRange(0, 30);
  // Turns the glow back into a position, rounding because the division rarely comes out whole. A
  // clamped glow of 1.23 gives 14.6 and so position 15, which stands for 1.25. The signal is
  // connected further down, so placing the handle does not overwrite the stored 1.23.
  slider->setValue(int(std::lround((TeamCatalogues::clampGlow(_fields.eyeGlow) - 0.5) / 0.05)));
  slider->setStyleSheet(QStringLiteral("QSlider::groove:horizontal{height:6px;background:%1;border-radius:3px;}"
                                       "QSlider::sub-page:horizontal{background:%2;border-radius:3px;}"
                                       "QSlider::handle:horizontal{background:%2;width:18px;margin:-6px 0;border-radius:9px;}")
                            .arg(css(colors().border), css(eye)));
  // Every change applies (a click on the track, the arrow keys, each step of a drag); the slider
  // itself stays, so a drag or the keyboard goes on.
  connect(slider, &QSlider::valueChanged, this, [this](int value) { applyGlow(0.5 + value * 0.05); });
  column->addWidget(slider);
  const auto glowPresets = StudioDesign::glowPresets();
  ChipGrid presets(int(glowPresets.size()));
  for (const StudioDesign::GlowPreset& preset : glowPresets) {
    auto* button = chip(preset.label, StudioDesign::isGlowPresetSelected(_fields.eyeGlow, preset.value), eye, box);
    button->setObjectName(QStringLiteral("studioGlow_") + preset.label);
    connect(button, &QPushButton::clicked, this, [this, value = preset.value] {
      // The preset's exact value is stored; the redraw then places the slider at the nearest
      // position.
      _fields.eyeGlow = value;
      rebuild();
      preview(false);
      emitHeaderEyes();
    });
    // Kept with its value so that applyGlow() can restyle the chip while the slider moves.
    _glowPresets.append({button, preset.value});
    presets.addWidget(button);
  }
  column->addLayout(presets.layout());
  column->addWidget(stepButtons(0, 2, QStringLiteral("Siguiente: Automatización")));
  return box;
}

// Builds the automation tab. Its two switches redraw the page because other parts depend on them:
// the schedule and order fields on the first, the colours of the company box on the second.
QWidget* GroupStudioView::buildAutomationStep() {
  const QColor eye = IxaAgentService::parseHexColor(_fields.eyeHex);
  QVBoxLayout* column = nullptr;
  QWidget* box = card(QStringLiteral("⚡ 3. Automatización del Grupo"), _content, &column);
  auto* autoSwitch = new QCheckBox(QStringLiteral("Envío automático del grupo"), box);
  autoSwitch->setObjectName(QStringLiteral("studioAutoSwitch"));
  // Set before connecting, as with the company switch below. Otherwise a switch that starts on
  // would fire its handler here and start a redraw inside the redraw.
  autoSwitch->setChecked(_fields.autoEnabled);
  connect(autoSwitch, &QCheckBox::toggled, this, [this](bool on) { _fields.autoEnabled = on; rebuild(); });
  column->addWidget(autoSwitch);
  // Turning the switch off hides these fields but leaves their texts in _fields, so they are back
  // when it is turned on again.
  if (_fields.autoEnabled) {
    ChipGrid suggestions(2);
    for (const QString& suggestion : StudioDesign::scheduleSuggestions()) {
      // Spaces typed around the schedule do not stop a suggestion from being shown as chosen.
      auto* button = chip(QStringLiteral("⏱️ ") + suggestion, suggestion == _fields.schedule.trimmed(), eye, box);
      button->setObjectName(QStringLiteral("studioSchedule_") + suggestion);
      connect(button, &QPushButton::clicked, this, [this, suggestion] { _fields.schedule = suggestion; rebuild(); });
      suggestions.addWidget(button);
    }
    column->addLayout(suggestions.layout());
    auto* schedule = field(QStringLiteral("Horario o Disparador Automático"), _fields.schedule, box, column);
    // Typing is stored without a redraw, which would replace the field under the cursor. The
    // suggestion chips catch up at the next redraw.
    connect(schedule, &QLineEdit::textEdited, this, [this](const QString& value) { _fields.schedule = value; });
    auto* prompt = field(QStringLiteral("Orden automática que ejecutará @ixa en este grupo"), _fields.prompt, box, column);
    connect(prompt, &QLineEdit::textEdited, this, [this](const QString& value) { _fields.prompt = value; });
  }
  auto* company = new QWidget(box);
  company->setObjectName(QStringLiteral("companyBox"));
  // The company box takes the group's eye colour while the option is on and is plain grey
  // otherwise.
  company->setStyleSheet(themed(QStringLiteral("#companyBox { background: %1; border: 1px solid %2; border-radius: 12px; }")
                             .arg(_fields.isCompanyPrimary ? css(eye, 0.14) : QStringLiteral("#F8FAFC"),
                                  _fields.isCompanyPrimary ? css(eye) : QStringLiteral("#E2E8F0"))));
  auto* companyRow = new QHBoxLayout(company);
  companyRow->addWidget(text(QStringLiteral("🏢"), 16, QFont::Normal, eye, company));
  auto* words = new QVBoxLayout();
  words->addWidget(text(QStringLiteral("Repercutir en el IXA de ") + companyName(), 12.5, QFont::Bold, colors().text, company));
  words->addWidget(text(QStringLiteral("El IXA 3D de la empresa adoptará este color y brillo de ojos."), 11, QFont::Normal, colors().muted, company));
  companyRow->addLayout(words, 1);
  auto* primary = new QCheckBox(company);
  primary->setObjectName(QStringLiteral("studioCompanyPrimary"));
  primary->setChecked(_fields.isCompanyPrimary);
  connect(primary, &QCheckBox::toggled, this, [this](bool on) { _fields.isCompanyPrimary = on; rebuild(); });
  companyRow->addWidget(primary);
  column->addWidget(company);
  column->addWidget(stepButtons(1, 3, QStringLiteral("Ver Pantalla y Rutinas")));
  return box;
}

// Checks and sends the design, one save at a time. A design that cannot be saved gives a warning
// and returns before the flag is set, so the page stays usable.
void GroupStudioView::saveStudioGroupAndApplyToCompanyIxa() {
  if (_saving) return;
  if (!StudioDesign::designToSave(_fields)) {
    _host.notify({StudioDesign::missingNameWarning(), TeamNotice::warning()});
    return;
  }
  // Set before the redraw, which reads it to make the save button busy and disable the header
  // links.
  _saving = true;
  rebuild();
  // The view may be destroyed before the answer comes, so the continuation holds a guarded pointer
  // and stops if it is null.
  const QPointer<GroupStudioView> self(this);
  TeamSettingsActions::saveStudioGroup(_host, _fields).then([self](TeamSettingsActions::StudioSaveOutcome outcome) {
    if (!self) return;
    self->_saving = false;
    // A new group takes its id from the answer, so the next save changes that group instead of
    // creating another. If no id comes back, the one in the fields stays.
    if (outcome.groupId) self->_fields.groupId = *outcome.groupId;
    // The flag and the id are settled first, since the redraw takes the button's state and label
    // and the header's number from them.
    self->rebuild();
    // Emitted last, and only if the outcome says the save was sent, so listeners find the view
    // already up to date.
    if (outcome.sent) emit self->saved();
  });
}

// Opens the delete dialog for the stored group. An unsaved design is ignored; a group that has
// left the overview gives a notice, where the other header links just do nothing.
void GroupStudioView::deleteCurrentStudioGroup() {
  if (_fields.groupId <= 0) return;
  const auto group = studioGroup();
  if (!group) {
    _host.notify(TeamSettingsDecisions::missingGroupNotice(_fields.groupId));
    return;
  }
  // The true asks for deletion; the link that empties the group opens the same dialog with false.
  showClearOrDeleteGroupDialog(this, *group, true, _host);
}
