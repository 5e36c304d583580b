/*
 * Builds a settings view of the messages Ixa sends by itself, at a fixed hour or on a business
 * event, plus a sheet to create one. refresh() takes a snapshot of all that is drawn, compares it
 * with the one last built, and rebuilds the whole content only when they differ. Edits on a card
 * go to the server as drafts, and the reply makes the view draw the stored values again. The sheet
 * keeps its own working routine, saves it after closing, and then switches the view to the tab of
 * what was saved.
 */
#include "widgets/team_settings/automatic_sends_view.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "services/team/team_catalogues.h"
#include "widgets/mascot/ixa_resting_eyes_avatar.h"
#include "widgets/team_settings/filtered_picker.h"
#include "widgets/team_settings/team_settings_actions.h"
#include "widgets/team_settings/team_sheet_parts.h"

using namespace TeamSheetParts;

namespace {
// Marks what is on or chosen, and also stands in when a group's eye colour can't be parsed.
const QColor kGreen(0x10, 0xB9, 0x81);
// View width from which the mode cards sit side by side and the routine cards take two columns.
constexpr int kWideWidth = 720;

// A rounded box with a small upper-case caption above its control.
QWidget* captionBox(const QString& caption, QWidget* control, QWidget* parent) {
  // The style is bound to the object name, so the border and background stay on the box and don't
  // spread to the control inside it.
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("captionBox"));
  box->setStyleSheet(themed(QStringLiteral("#captionBox { background: #F8FAFC; border: 1px solid #E2E8F0; border-radius: 10px; }")));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(10, 6, 10, 6);
  column->setSpacing(3);
  auto* label = text(caption, 9.5, QFont::Black, colors().muted, box);
  label->setWordWrap(false);
  column->addWidget(label);
  // Callers create the control under some other parent; from here on it belongs to the box and is
  // destroyed with it.
  control->setParent(box);
  column->addWidget(control);
  return box;
}

// The business events the server names, "⚡ Cierre de caja" each.
QList<FilteredPicker::Choice> eventChoices(const QList<Json>& catalog) {
  // The event's key is the value a pick returns, the rest is only its label. An entry without an
  // icon gets "⚡" and one without a badge shows its key, so no choice is left blank.
  QList<FilteredPicker::Choice> choices;
  choices.reserve(catalog.size());
  for (const Json& entry : catalog) {
    const QString key = JsonValues::text(entry, {"key"});
    choices.append({key, JsonValues::text(entry, {"icon"}, QStringLiteral("⚡")) + QLatin1Char(' ') + JsonValues::text(entry, {"badge"}, key)});
  }
  return choices;
}

// The company's groups by name.
QList<FilteredPicker::Choice> groupChoices(const QList<Json>& groups) {
  QList<FilteredPicker::Choice> choices;
  choices.reserve(groups.size());
  for (const Json& group : groups) choices.append({TeamCatalogues::idOf(group, "id", 1), JsonValues::text(group, {"name"}, QStringLiteral("Canal"))});
  return choices;
}

// Each item shows the label and carries the frequency key as its data, which is what callers read
// back on a pick. findData gives -1 for a key that isn't listed, and max turns that into 0, so the
// first frequency is shown instead of an empty box.
QComboBox* frequencyPicker(const QString& selected, QWidget* parent) {
  auto* picker = new QComboBox(parent);
  for (const RoutineCards::Frequency& frequency : RoutineCards::frequencies()) picker->addItem(frequency.label, frequency.key);
  picker->setCurrentIndex(std::max(0, picker->findData(selected)));
  return picker;
}

// The 12-hour time of a routine ("06:30 PM"): AM and PM as written everywhere else, never the
// user's locale's marks, whose special blanks the theme's font cannot draw.
QTimeEdit* timePicker(const QString& time, QWidget* parent) {
  // Takes the 24-hour "HH:mm" text a routine stores; "18:30" is shown as "06:30 PM". hhmm() is the
  // way back, so both formats must stay the same.
  auto* picker = new QTimeEdit(QTime::fromString(time, QStringLiteral("HH:mm")), parent);
  picker->setLocale(QLocale::c());
  picker->setDisplayFormat(QStringLiteral("hh:mm AP"));
  return picker;
}

// The group picker: "General" without groups, else a dot in `dot` and the chosen group, picked
// among the groups by name.
QWidget* groupPicker(const QList<FilteredPicker::Choice>& groups, qint64 selected, const QColor& dot, QWidget* parent,
                     std::function<void(qint64)> changed) {
  // Without groups this is a plain label and `changed` never runs, so the routine keeps the group
  // id it had.
  if (groups.isEmpty()) return text(QStringLiteral("General"), 12, QFont::Bold, colors().text, parent);
  auto* holder = new QWidget(parent);
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  auto* dotLabel = new QLabel(holder);
  dotLabel->setFixedSize(8, 8);
  dotLabel->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(css(dot)));
  row->addWidget(dotLabel);
  auto* picker = new FilteredPicker(groups, selected, QStringLiteral("Elige el grupo"), holder);
  QObject::connect(picker, &FilteredPicker::chosen, holder, [changed = std::move(changed)](const QVariant& key) { changed(key.toLongLong()); });
  row->addWidget(picker, 1);
  return holder;
}

// The stored form of a time, always 24-hour: a picker showing "06:30 PM" gives "18:30".
QString hhmm(const QTime& time) { return time.toString(QStringLiteral("HH:mm")); }

}  // namespace

// Any mode but "event" becomes "time". _shownModeTab starts equal to _modeTab, so the first build
// has no change of tab to animate; as it is copied from _modeTab, that member must be declared
// before it. The column must exist before refresh(), since build() adds the content to it.
AutomaticSendsView::AutomaticSendsView(TeamSettingsHost host, const QString& modeTab, QWidget* parent)
    : QWidget(parent), _host(std::move(host)), _modeTab(modeTab == QStringLiteral("event") ? modeTab : QStringLiteral("time")),
      _shownModeTab(_modeTab) {
  _column = new QVBoxLayout(this);
  _column->setContentsMargins(0, 0, 0, 0);
  refresh();
}

// Refreshes even when the tab stays the same, because the create sheet calls this after a save and
// the new routine may belong to the open tab. The signal goes out only on a real change, and after
// the refresh, so listeners find the view already on the new tab.
void AutomaticSendsView::setModeTab(const QString& mode) {
  const QString chosen = mode == QStringLiteral("event") ? mode : QStringLiteral("time");
  const bool changed = chosen != _modeTab;
  _modeTab = chosen;
  refresh();
  if (changed) emit modeTabChanged(_modeTab);
}

// Only crossing the width limit rebuilds: going from 719 to 720 does, from 800 to 900 doesn't.
// Without the early return each step of a window drag would take a new snapshot.
void AutomaticSendsView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool wide = event->size().width() >= kWideWidth;
  if (wide == _wide) return;
  _wide = wide;
  refresh();
}

// Decides whether refresh() may skip the build. Whatever build() and the card builders come to
// draw from must be part of Shown and be compared here, or a change in it would stay off the
// screen.
bool AutomaticSendsView::Shown::operator==(const Shown& other) const {
  return cards == other.cards && catalog == other.catalog && choices == other.choices && modeTab == other.modeTab &&
         wide == other.wide && runningRoutineId == other.runningRoutineId && dark == other.dark;
}

// Gathers all that a build depends on from the host's overview, the view's own state and the
// theme. The overview is dereferenced without a test, so the host must have one by the time this
// view is made.
AutomaticSendsView::Shown AutomaticSendsView::shownNow() const {
  const std::shared_ptr<const Json> overview = _host.currentOverview();
  const QList<Json> groups = TeamCatalogues::objectsOf(*overview, "groups");
  Shown shown;
  shown.catalog = RoutineCards::resolvedEventCatalog(*overview);
  // Derived once per snapshot, so all the cards of a build share the same lists for their pickers.
  shown.choices = {eventChoices(shown.catalog), groupChoices(groups)};
  for (const Json& routine : TeamCatalogues::objectsOf(*overview, "routines"))
    shown.cards.append(RoutineCards::Card::of(routine, groups));
  shown.modeTab = _modeTab;
  shown.wide = _wide;
  shown.runningRoutineId = _runningRoutineId;
  // Colours are written into the style sheets during the build, so a change of theme has to count
  // as a difference for the next refresh() to redraw.
  shown.dark = colors().dark;
  return shown;
}

// Cheap to call when nothing has changed: an equal snapshot leaves the widgets alone, with their
// focus and running animations. _built is empty before the first build and after showStored(), and
// both cases force one.
void AutomaticSendsView::refresh() {
  Shown shown = shownNow();
  if (_built && *_built == shown) return;
  build(shown);
  _built = std::move(shown);
}

// Forgets the last snapshot so that the build can't be skipped. If the server kept the old value,
// the new snapshot would equal the old one, and a plain refresh() would leave the picker showing a
// value that was never stored.
void AutomaticSendsView::showStored() {
  _built.reset();
  refresh();
}

// Draws everything from the snapshot. The counts cover the cards of both modes, while the grid
// holds only those of the open tab.
void AutomaticSendsView::build(const Shown& shown) {
  setStyleSheet(controlsStyle());
  const QList<RoutineCards::Card>& cards = shown.cards;
  const QList<Json>& catalog = shown.catalog;
  const Choices& choices = shown.choices;
  // The flags add up as 0 or 1. With three timed routines, two of them on, and two event routines,
  // one on, the header counts 3 and the mode cards show "2/3" and "1/2".
  int on = 0, timeOn = 0, timeTotal = 0, eventOn = 0, eventTotal = 0;
  for (const RoutineCards::Card& card : cards) {
    on += card.isOn;
    (card.isEvent ? eventTotal : timeTotal) += 1;
    (card.isEvent ? eventOn : timeOn) += card.isOn;
  }

  // Must come before the rest: it sets _content, the parent of the widgets made below.
  auto* column = freshContent(_content, this, 12);

  auto* header = new QWidget(_content);
  header->setObjectName(QStringLiteral("sendsHeader"));
  header->setStyleSheet(themed(QStringLiteral("#sendsHeader { background: #FFFFFF; border: 1px solid #E2E8F0; border-radius: 16px; }")));
  auto* headerColumn = new QVBoxLayout(header);
  auto* titleRow = new QHBoxLayout();
  titleRow->addWidget(text(QStringLiteral("Envíos Automáticos de Ixa"), 16, QFont::Black, colors().text, header));
  titleRow->addWidget(pill(RoutineCards::onCountPill(on), on > 0 ? kGreen : colors().muted,
                           on > 0 ? QColor(0x10, 0xB9, 0x81, 38) : colors().border, header));
  titleRow->addStretch();
  headerColumn->addLayout(titleRow);
  headerColumn->addWidget(text(QStringLiteral("Todo viene apagado por defecto. Elige el grupo y enciende solo los reportes por hora "
                                              "o los avisos en vivo que quieras recibir."),
                               12, QFont::Normal, colors().muted, header));
  auto* create = new ActionButton(QStringLiteral("+  Crear envío propio"), QColor(0x2A, 0x9D, 0x5C), Qt::white, header);
  connect(create, &QPushButton::clicked, this, [this] {
    // The sheet's callback comes after a server reply, when this view may be gone; the pointer is
    // then null and nothing is done.
    const QPointer<AutomaticSendsView> self(this);
    showCreateRoutineSheet(this, _modeTab, _host, [self](const QString& mode) {
      if (self) self->setModeTab(mode);
    });
  });
  headerColumn->addWidget(create, 0, Qt::AlignLeft);
  column->addWidget(header);

  // The cast gives both branches one type, so the code below can fill either layout in the same
  // way.
  auto* modes = _wide ? static_cast<QBoxLayout*>(new QHBoxLayout()) : new QVBoxLayout();
  modes->setSpacing(_wide ? 12 : 8);
  modes->addWidget(buildModeCard(QStringLiteral("time"), timeOn, timeTotal));
  modes->addWidget(buildModeCard(QStringLiteral("event"), eventOn, eventTotal));
  column->addLayout(modes);
  column->addWidget(text(_modeTab == QStringLiteral("event")
                             ? QStringLiteral("① Elige la acción y el grupo   →   ② Enciende el interruptor   →   ③ Ixa avisa al instante solo mientras esté encendido (1 cr.)")
                             : QStringLiteral("① Elige hora y grupo   →   ② Enciende el interruptor   →   ③ Ixa envía el reporte PDF solo (1 cr.)"),
                         11.5, QFont::Medium, colors().muted, _content));

  auto* grid = new QGridLayout();
  grid->setSpacing(_wide ? 12 : 10);
  // Counts only the cards that pass the tab filter, so the skipped ones leave no holes in the
  // grid. With two columns the third card has placed = 2 and lands in row 1, column 0; with one
  // column it lands in row 2.
  int placed = 0;
  for (const RoutineCards::Card& card : cards) {
    if (card.isEvent != (_modeTab == QStringLiteral("event"))) continue;
    const int columns = _wide ? 2 : 1;
    grid->addWidget(buildRoutineCard(card, catalog, choices), placed / columns, placed % columns);
    ++placed;
  }
  if (placed == 0) {
    auto* empty = text(QStringLiteral("Aún no hay envíos en esta categoría. Pulsa \"+ Crear envío propio\" para agregar uno."), 12,
                       QFont::Normal, colors().muted, _content);
    empty->setAlignment(Qt::AlignCenter);
    column->addWidget(empty);
  }
  column->addLayout(grid);
  column->addStretch();
  _column->addWidget(_content);
  // Set last, because buildModeCard() compares with the tab of the previous build to know what to
  // animate. Later rebuilds on the same tab then start and end in the same state.
  _shownModeTab = _modeTab;
}

// Makes one of the two tab cards. Clicking it goes through setModeTab(), which rebuilds both cards
// with the new choice.
QWidget* AutomaticSendsView::buildModeCard(const QString& mode, int on, int total) {
  const bool isEvent = mode == QStringLiteral("event");
  const bool chosen = mode == _modeTab;
  QLabel* advanced = nullptr;
  if (isEvent) {
    const QColor blue = colors().dark ? QColor(0x93, 0xC5, 0xFD) : QColor(0x1D, 0x4E, 0xD8);
    advanced = text(QStringLiteral("AVANZADO"), 9.5, QFont::Black, blue);
    advanced->setObjectName(QStringLiteral("routineAdvancedBadge"));
    advanced->setWordWrap(false);
    advanced->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    advanced->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 1px solid %3; border-radius: 7px; padding: 1px 6px;")
                                .arg(css(blue), css(QColor(0x3B, 0x82, 0xF6), 0.15), css(QColor(0x60, 0xA5, 0xFA))));
  }
  auto* card = choiceCard(isEvent ? QStringLiteral("⚡") : QStringLiteral("⏰"),
                          isEvent ? QStringLiteral("Cuando Pasa una Acción") : QStringLiteral("Por Hora Fija"),
                          isEvent ? QStringLiteral("Ixa avisa en vivo al cerrar caja, facturar, abastecer, cliente nuevo o comentario.")
                                  : QStringLiteral("Reportes PDF a la hora y días que elijas (8:00 AM, cierre, mensual)."),
                          chosen, kGreen, _content, advanced);
  // Runs from the card's state in the last build to its state now. Going from "time" to "event",
  // the first card fades from chosen to not chosen while the second does the opposite.
  animateChoice(card, mode == _shownModeTab, chosen, kGreen);
  card->layout()->addWidget(pill(QString::number(on) + QLatin1Char('/') + QString::number(total) + QStringLiteral(" encendidos"),
                                 on > 0 ? kGreen : colors().muted, on > 0 ? QColor(0x10, 0xB9, 0x81, 38) : colors().border, card));
  connect(card, &QPushButton::clicked, this, [this, mode] { setModeTab(mode); });
  return card;
}

// Makes a routine's card with its pickers, switch and test button. The handlers hold their own
// copy of `card`, since they run long after the snapshot passed in here has been replaced.
QWidget* AutomaticSendsView::buildRoutineCard(const RoutineCards::Card& card, const QList<Json>& catalog, const Choices& choices) {
  const QColor eye = IxaAgentService::parseHexColor(card.group.eyeHex, kGreen);
  auto* box = new QWidget(_content);
  box->setObjectName(QStringLiteral("routineCard"));
  // The state this card had when last drawn, as each rebuild makes new widgets that remember
  // nothing. A routine drawn for the first time falls back to its present state, so it appears
  // without an animation.
  const bool wasOn = _shownOn.value(card.id, card.isOn);
  animateAmount(box, wasOn ? 1.0 : 0.0, card.isOn ? 1.0 : 0.0, kChoiceAnimationMs, [box](double on) {
    // `on` runs between 0 and 1, and the border follows it in width and colour: 1.20px when off,
    // 1.60px halfway and 2.00px when on.
    box->setStyleSheet(QStringLiteral("#routineCard { background: %1; border: %2px solid %3; border-radius: 16px; }")
                           .arg(css(colors().surface), QString::number(1.2 + 0.8 * on, 'f', 2), css(blend(colors().border, kGreen, on))));
  });
  auto* column = new QVBoxLayout(box);
  column->setSpacing(8);
  // A picker shows its new value at once; once answered, the card shows what the server holds.
  const auto save = [this, card](RoutineCards::Change change) {
    // No draft means there is nothing to send, and the card stays as it is.
    const auto draft = RoutineCards::editedDraft(card, change);
    if (!draft) return;
    const QPointer<AutomaticSendsView> self(this);
    // Ends in showStored() and not refresh(), because the picker has already changed by itself and
    // may differ from what was stored.
    TeamSettingsActions::saveRoutine(_host, *draft).then([self] {
      if (self) self->showStored();
    });
  };

  auto* top = new QHBoxLayout();
  auto* avatar = new IxaRestingEyesAvatar(eye, 40, card.group.persona, card.group.glow, card.group.expression, card.isOn, box);
  if (!card.isOn) {
    // A child widget takes no window opacity: the effect dims it.
    auto* dim = new QGraphicsOpacityEffect(avatar);
    dim->setOpacity(0.45);
    avatar->setGraphicsEffect(dim);
  }
  top->addWidget(avatar);
  auto* words = new QVBoxLayout();
  words->addWidget(text(card.title, 13, QFont::Bold, colors().text, box));
  words->addWidget(text(RoutineCards::descriptionLine(card, catalog), 11, QFont::Normal, colors().muted, box));
  top->addLayout(words, 1);
  auto* toggle = chip(card.isOn ? QStringLiteral("● ENCENDIDO") : QStringLiteral("APAGADO"), card.isOn, kGreen, box);
  animateChip(toggle, wasOn, card.isOn, kGreen, kChoiceAnimationMs);
  // Recorded only after both animations have taken their starting point from wasOn; the next build
  // starts from this value.
  _shownOn.insert(card.id, card.isOn);
  // Asks for the opposite of the state drawn on this card. The chip itself doesn't change here; it
  // follows when a refresh finds the routine changed.
  connect(toggle, &QPushButton::clicked, this, [this, card] { TeamSettingsActions::toggleRoutine(_host, card.id, !card.isOn, false); });
  top->addWidget(toggle, 0, Qt::AlignTop);
  column->addLayout(top);

  // Capturing by reference is fine for this helper, which is called only within this method. The
  // inner callback outlives the method and so keeps its own copy of `save`.
  const auto groupBox = [&](const QString& caption) {
    return captionBox(caption, groupPicker(choices.groups, card.group.id, eye, box, [save](qint64 id) { save({.groupId = id}); }), box);
  };
  if (card.isEvent) {
    auto* events = new FilteredPicker(choices.events, card.eventKey, QStringLiteral("¿Cuándo avisa Ixa?"), box);
    connect(events, &FilteredPicker::chosen, this, [save](const QVariant& key) { save({.eventKey = key.toString()}); });
    column->addWidget(captionBox(QStringLiteral("¿CUÁNDO AVISA IXA? (ACCIÓN EN EL NEGOCIO)"), events, box));
    column->addWidget(groupBox(QStringLiteral("¿EN QUÉ GRUPO AVISA IXA?")));
  } else {
    auto* row = new QHBoxLayout();
    auto* time = timePicker(card.time, box);
    // Fires when the user presses Enter or leaves the field. Reacting to each change of the time
    // would send a save for every step of the hour or minute.
    connect(time, &QTimeEdit::editingFinished, this, [time, save] { save({.time = hhmm(time->time())}); });
    row->addWidget(captionBox(QStringLiteral("¿A QUÉ HORA?"), time, box), 4);
    auto* days = frequencyPicker(card.frequency, box);
    // `activated` comes only from a choice by the user, so setting the index in code never sends a
    // save.
    connect(days, &QComboBox::activated, this, [days, save](int index) { save({.frequency = days->itemData(index).toString()}); });
    row->addWidget(captionBox(QStringLiteral("¿QUÉ DÍAS?"), days, box), 5);
    column->addLayout(row);
    column->addWidget(groupBox(QStringLiteral("¿EN QUÉ GRUPO APARECE?")));
  }

  auto* status = new QWidget(box);
  status->setObjectName(QStringLiteral("routineStatus"));
  status->setStyleSheet(themed(QStringLiteral("#routineStatus { background: %1; border-radius: 10px; }").arg(card.isOn ? css(kGreen, 0.08) : QStringLiteral("#F8FAFC"))));
  auto* statusRow = new QHBoxLayout(status);
  statusRow->addWidget(text(RoutineCards::statusLine(card, catalog), 11, QFont::Medium,
                            card.isOn ? (colors().dark ? QColor(0xA7, 0xF3, 0xD0) : QColor(0x06, 0x5F, 0x46)) : colors().muted, status), 1);
  // 0 in _runningRoutineId means that no test is running, so a card whose id is 0 must be left out
  // or it would read "Enviando..." all the time.
  const bool running = _runningRoutineId == card.id && card.id != 0;
  auto* test = chip(running ? QStringLiteral("Enviando...") : QStringLiteral("Enviar prueba ahora"), false, kGreen, status);
  connect(test, &QPushButton::clicked, this, [this, card] {
    // A second click on the same card while its test is out sends nothing.
    if (_runningRoutineId == card.id && card.id != 0) return;
    // Set before refresh(), as the id is part of the snapshot: the difference is what redraws the
    // chip as "Enviando...". Putting it back to 0 after the reply restores the chip in the same
    // way.
    _runningRoutineId = card.id;
    refresh();
    const QPointer<AutomaticSendsView> self(this);
    TeamSettingsActions::runRoutineNow(_host, card).then([self] {
      if (!self) return;
      self->_runningRoutineId = 0;
      self->refresh();
    });
  });
  statusRow->addWidget(test);
  // Only a routine with a positive id gets a bin.
  if (card.id > 0) {
    auto* bin = chip(QStringLiteral("🗑️"), false, QColor(0xEF, 0x44, 0x44), status);
    // Uses the same call as the switch, but always with off and with the last flag set.
    connect(bin, &QPushButton::clicked, this, [this, card] { TeamSettingsActions::toggleRoutine(_host, card.id, false, true); });
    statusRow->addWidget(bin);
  }
  column->addWidget(status);
  return box;
}

namespace {

// The create sheet: its working values live in `routine` until the save.
class CreateRoutineSheet : public Sheet {
 public:
  // Header and footer are made once; only the body is rebuilt as the entries change. Groups and
  // events are read here a single time, so the sheet works with the lists as they were when it
  // opened.
  CreateRoutineSheet(const QString& mode, TeamSettingsHost host, std::function<void(const QString&)> onSaved)
      : Sheet(0.9, 560), _host(std::move(host)), _onSaved(std::move(onSaved)) {
    const std::shared_ptr<const Json> overview = _host.currentOverview();
    _groups = TeamCatalogues::objectsOf(*overview, "groups");
    _catalog = RoutineCards::resolvedEventCatalog(*overview);
    _routine = RoutineCards::NewRoutine::start(mode == QStringLiteral("event"), _catalog, _groups);
    auto* titleRow = new QHBoxLayout();
    titleRow->addWidget(text(QStringLiteral("Crear Envío Automático Propio"), 16, QFont::Black, colors().text, this), 1);
    titleRow->addWidget(closeMark(this));
    header()->addLayout(titleRow);
    auto* save = new ActionButton(QStringLiteral("Guardar y encender"), QColor(0x2A, 0x9D, 0x5C), Qt::white, this);
    save->setObjectName(QStringLiteral("createRoutineSave"));
    // Needs `this->`, because the local button named `save` hides the method.
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    footer()->addWidget(save, 1);
    // The stretch goes in before the first rebuild(), which inserts the content at position 0, so
    // the fields stay at the top with the free space below them.
    body()->addStretch();
    rebuild();
    fit();
  }

 private:
  // Draws the body again from _routine. Only a change of mode or event needs this, since it
  // changes which fields there are or what they hold; the other controls already show what was
  // entered and just write it to _routine.
  void rebuild() {
    auto* column = freshContent(_content, this);
    auto* tabs = new QHBoxLayout();
    auto* timeTab = chip(QStringLiteral("⏰ Por Hora Fija"), !_routine.isEvent, kGreen, _content);
    auto* eventTab = chip(QStringLiteral("⚡ Por Acción · Avanzado"), _routine.isEvent, kGreen, _content);
    connect(timeTab, &QPushButton::clicked, this, [this] { _routine.switchToTime(); rebuild(); });
    connect(eventTab, &QPushButton::clicked, this, [this] { _routine.switchToEvent(_catalog, _groups); rebuild(); });
    tabs->addWidget(timeTab, 1);
    tabs->addWidget(eventTab, 1);
    column->addLayout(tabs);
    if (_routine.isEvent) {
      auto* events = new FilteredPicker(eventChoices(_catalog), _routine.eventKey, QStringLiteral("¿Qué acción del negocio?"), _content);
      connect(events, &FilteredPicker::chosen, this, [this](const QVariant& key) {
        // The preset works on _routine and not on the widgets, so the rebuild is what brings its
        // result into the fields.
        _routine.applyEventPreset(key.toString(), _catalog, _groups);
        rebuild();
      });
      column->addWidget(captionBox(QStringLiteral("¿QUÉ ACCIÓN DEL NEGOCIO DISPARA EL AVISO?"), events, _content));
    } else {
      auto* row = new QHBoxLayout();
      auto* time = timePicker(_routine.time, _content);
      // Follows each change, unlike the time on a card: it only writes to memory, and _routine is
      // then up to date whenever the save button is pressed.
      connect(time, &QTimeEdit::timeChanged, this, [this](const QTime& value) { _routine.time = hhmm(value); });
      row->addWidget(captionBox(QStringLiteral("¿A QUÉ HORA?"), time, _content), 1);
      auto* days = frequencyPicker(_routine.frequency, _content);
      connect(days, &QComboBox::activated, this, [this, days](int index) { _routine.frequency = days->itemData(index).toString(); });
      row->addWidget(captionBox(QStringLiteral("¿QUÉ DÍAS?"), days, _content), 1);
      column->addLayout(row);
    }
    column->addWidget(captionBox(QStringLiteral("¿EN QUÉ GRUPO AVISARÁ @IXA?"),
                                 groupPicker(groupChoices(_groups), _routine.groupId, kGreen, _content, [this](qint64 id) { _routine.groupId = id; }),
                                 _content));
    // `value` refers to a member of _routine, and the handler keeps that reference after this
    // helper has returned. It holds because _routine lives as long as the sheet; passing a local
    // string here would leave it dangling.
    const auto addField = [&](const QString& label, QString& value) {
      column->addWidget(text(label, 11, QFont::Bold, colors().muted, _content));
      auto* edit = lineField(value, _content);
      edit->setMinimumHeight(36);
      connect(edit, &QLineEdit::textEdited, this, [&value](const QString& typed) { value = typed; });
      column->addWidget(edit);
    };
    addField(QStringLiteral("Título del envío automático"), _routine.title);
    addField(QStringLiteral("Instrucción para @ixa"), _routine.instruction);
    body()->insertWidget(0, _content);
  }

  // Without a draft the sheet stays open with its entries. Otherwise it closes at once and doesn't
  // wait for the server.
  void save() {
    const auto draft = _routine.draft();
    if (!draft) return;
    const QString mode = _routine.isEvent ? QStringLiteral("event") : QStringLiteral("time");
    // Copied to locals before close(), because the reply comes when the sheet may no longer exist;
    // the callback must not touch `this`.
    TeamSettingsHost host = _host;
    auto onSaved = _onSaved;
    close();
    TeamSettingsActions::saveRoutine(host, *draft).then([host, onSaved, mode] {
      // Runs only if the settings are still shown by then. It passes the mode the routine was
      // saved with, which differs from the one the sheet opened in if the user changed tabs.
      if (host.shown() && onSaved) onSaved(mode);
    });
  }

  TeamSettingsHost _host;
  std::function<void(const QString&)> _onSaved;
  QList<Json> _groups;
  QList<Json> _catalog;
  // The text fields' handlers hold references to its title and instruction, so it must remain the
  // same object while the sheet is open.
  RoutineCards::NewRoutine _routine;
  QWidget* _content = nullptr;
};

}  // namespace

// `mode` only picks the tab the sheet starts on. `onSaved` receives the mode of the routine saved
// and may be empty, in which case nothing follows the save.
void showCreateRoutineSheet(QWidget* parent, const QString& mode, const TeamSettingsHost& host,
                            std::function<void(const QString& mode)> onSaved) {
  present(new CreateRoutineSheet(mode, host, std::move(onSaved)), parent);
}
