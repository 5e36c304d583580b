/*
 * Builds three surfaces of the team screen as widget trees: a board of tasks, files and notes, a
 * purchase form, and an options drawer with groups, shortcuts and administration. The builders
 * read the state, entries and palette they are given and report taps and typing through callbacks;
 * they never write the state, so a change appears when the caller builds again. Handlers copy the
 * callbacks and ids they need, since they run after the builder has returned. The `overview`
 * pointer must not be null, and in the drawer it stays in use after building, because group tiles
 * are made lazily.
 */
#include "widgets/team/team_side_views.h"

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "core/name_with_role.h"
#include "services/session/profile_service.h"
#include "services/team/team_catalogues.h"
#include "services/team/team_outbox.h"
#include "services/team/team_workspace_rules.h"
#include "theme/ixa_theme.h"
#include "widgets/common/ixa_elided_label.h"
#include "widgets/common/lazy_rows.h"
#include "widgets/mascot/ixa_resting_eyes_avatar.h"

namespace Rules = TeamWorkspaceRules;

namespace {

// The colours carry meaning across the board and the drawer: green for tasks and done, sky for
// files and tasks to do, violet for notes, amber for a task awaiting confirmation and for the
// lock.
const QColor kGreen(0x10, 0xB9, 0x81);
const QColor kSky(0x38, 0xBD, 0xF8);
const QColor kViolet(0xA8, 0x55, 0xF7);
const QColor kAmber(0xF5, 0x9E, 0x0B);

// A list that is not found comes back empty, so callers can count and loop over the result without
// a check.
QList<Json> listOf(const Json& overview, const char* key) {
  const Json* list = JsonValues::arrayAt(overview, key);
  return list ? TeamCatalogues::objectsOf(*list) : QList<Json>();
}


// The hint shows only while the field is empty, so a restored draft hides it.
QLineEdit* entryField(const QString& text, const QString& hint, const TeamPalette& palette) {
  auto* field = new QLineEdit(text);
  field->setPlaceholderText(hint);
  field->setStyleSheet(QStringLiteral("QLineEdit{color:%1;background:%2;border:1px solid %3;border-radius:10px;padding:7px 10px;}")
                           .arg(TeamUi::css(palette.text), TeamUi::css(palette.surface), TeamUi::css(palette.border)));
  return field;
}

QWidget* emptyCard(const QString& first, const QString& second, const TeamPalette& palette) {
  QFrame* card = TeamUi::box(palette.panel, palette.border, 14);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(16, 18, 16, 18);
  // Both tuples must deduce to the same type for the braced list to compile, so a changed entry
  // has to keep text, colour and integer weight.
  for (const auto& [text, color, weight] : {std::tuple{first, palette.text, 700}, std::tuple{second, palette.muted, 400}}) {
    QLabel* line = TeamUi::label(text, color, 13, weight, true);
    line->setAlignment(Qt::AlignCenter);
    column->addWidget(line);
  }
  return card;
}

// A card with a tinted border, a leading mark, two lines and trailing controls.
QFrame* itemCard(const QColor& tint, QWidget* lead, const QString& title, const QString& subtitle, const QColor& subColor,
                 const TeamPalette& palette, bool struck = false) {
  QFrame* card = TeamUi::box(palette.panel, QColor(tint.red(), tint.green(), tint.blue(), 115), 12);
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(10, 8, 10, 8);
  // The order of items in this row is relied on elsewhere: the lead is item 0 and the text column
  // item 1, where addSetAsideActions looks for it. Callers append their controls after these two.
  row->addWidget(lead);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  QLabel* titleLabel = TeamUi::label(title, palette.text, 13, 700, true);
  if (struck) {
    QFont font = titleLabel->font();
    font.setStrikeOut(true);
    titleLabel->setFont(font);
  }
  texts->addWidget(titleLabel);
  texts->addWidget(TeamUi::label(subtitle, subColor, 11.5, 500, true));
  row->addLayout(texts, 1);
  return card;
}

// Under the texts of a card the server refused: send it again or let it go.
void addSetAsideActions(QFrame* card, const Json& record, const QString& list, const TeamBoardActions& actions,
                        const QColor& color) {
  // Does nothing for a record that is not set aside, or when the caller gave no handler, so it can
  // be called for any task or note.
  if (!TeamOutbox::isSetAside(record) || !actions.resolveSetAside) return;
  // Item 1 is the text column made by itemCard. Putting anything before it there would make this
  // lookup return the wrong item or null.
  QLayout* texts = card->layout()->itemAt(1)->layout();
  // An id alone does not say which list it belongs to, so the list's key, `tasks` or `memories`,
  // goes back along with it. The flag `again` is true for sending once more and false for letting
  // go.
  texts->addWidget(TeamUi::setAsideActions(
      [resolve = actions.resolveSetAside, list, id = TeamCatalogues::idOf(record)](bool again) { resolve(list, id, again); },
      TeamOutbox::maySendAgain(record), color, color));
}

// Any status other than the two named, including `working` and an unknown one, reads as still to
// do. statusColor falls back the same way, so label and colour agree; a new status needs a case in
// both.
QString statusLabel(const QString& status) {
  if (status == QLatin1String("done")) return QStringLiteral("Listo");
  if (status == QLatin1String("needs_input")) return QStringLiteral("Por confirmar");
  return QStringLiteral("Por hacer");
}

QColor statusColor(const QString& status) {
  if (status == QLatin1String("done")) return kGreen;
  if (status == QLatin1String("needs_input")) return kAmber;
  return kSky;
}

// The fixed width keeps the icons in line from card to card, whatever the width of the glyph.
QPushButton* iconButton(const QString& icon, const QColor& color, std::function<void()> tap) {
  QPushButton* button = TeamUi::pill(icon, color, QColor(Qt::transparent), QColor(Qt::transparent), std::move(tap), 14);
  button->setFixedWidth(36);
  return button;
}

// One group of the drawer: avatar, lock, the name on one line, the access line for administrators,
// the unread badge and the more control.
QWidget* groupTile(const Json& group, const TeamDrawerState& state, const TeamDrawerActions& actions, const TeamPalette& palette,
                   QWidget* parent) {
  const qint64 id = TeamCatalogues::idOf(group, "id", 1);
  const Rules::GroupEyeTheme theme = Rules::groupEyeTheme(group);
  const QColor color = Rules::groupColor(theme);
  const bool active = id == state.activeGroupId;
  const bool locked = Rules::isLocked(group);
  QFrame* card = TeamUi::box(active ? QColor(color.red(), color.green(), color.blue(), 36) : palette.panel,
                             active ? color : palette.border, 12, active ? 1.4 : 1, parent,
                             QStringLiteral("ixa_team_drawer_group_") + QString::number(id));
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(8, 6, 8, 6);
  // A group without an expression of its own gets the default one of its persona, so the avatar is
  // never given an empty expression.
  row->addWidget(new IxaRestingEyesAvatar(color, 30, theme.persona, theme.glow,
                                          theme.expression.isEmpty() ? Rules::defaultExpressionForPersona(theme.persona) : theme.expression,
                                          active));
  if (locked) row->addWidget(TeamUi::label(QStringLiteral("🔒"), kAmber, 11));
  auto* texts = new QVBoxLayout;
  texts->addWidget(TeamUi::elidedLabel(JsonValues::text(group, {"name"}, QStringLiteral("Grupo")), active ? color : palette.text, 12.5, 700));
  if (state.admin)
    texts->addWidget(TeamUi::label(locked ? QStringLiteral("Solo autorizados") : QStringLiteral("Todo el equipo"), palette.muted, 10.5));
  row->addLayout(texts, 1);
  // The open group shows no badge, as its messages are already on screen. `unreadFor` may be
  // unset, which counts as nothing unread.
  const int unread = !active && state.unreadFor ? state.unreadFor(id) : 0;
  if (unread > 0) {
    // One digit is the limit, to keep the badge small: 9 shows as "9", 10 and above as "9+".
    QLabel* badge = TeamUi::label(unread > 9 ? QStringLiteral("9+") : QString::number(unread), Qt::white, 10, 800);
    badge->setObjectName(QStringLiteral("teamDrawerUnread_") + QString::number(id));
    badge->setStyleSheet(QStringLiteral("color:white;background:#EF4444;border-radius:8px;padding:1px 5px;"));
    // Its own height in the middle of the row: stretched, its background would be a bar.
    row->addWidget(badge, 0, Qt::AlignVCenter);
  }
  // Both taps of a tile close the drawer first and then act, so the group or its options come up
  // without the drawer over them. `close` is called without a check and must be set.
  const auto close = actions.close;
  QPushButton* more = iconButton(QStringLiteral("⋮"), palette.muted, [close, openOptions = actions.openGroupOptions, id] {
    close();
    openOptions(id);
  });
  // The id in the name ties the control to its group rather than to its position, so the name
  // still fits when the groups are reordered.
  more->setObjectName(QStringLiteral("ixa_team_drawer_group_more_") + QString::number(id));
  row->addWidget(more);
  TeamUi::onPress(card, palette.text, [close, switchTo = actions.switchToGroup, id] {
    close();
    switchTo(id);
  });
  return card;
}

}  // namespace

namespace TeamSideViews {

// Shows one tab at a time, chosen by `state.tab`. A tap on a tab only calls `setTab`; the new list
// appears once the caller builds the board again with the changed state. The returned widget has
// no parent yet.
QWidget* hqBoard(const TeamBoardState& state, const TeamBoardActions& actions, const TeamPalette& palette) {
  const Json& overview = *state.overview;
  const QList<Json> tasks = listOf(overview, "tasks");
  const QList<Json> files = listOf(overview, "library_items");
  const QList<Json> notes = listOf(overview, "memories");
  auto* board = new QWidget;
  board->setObjectName(QStringLiteral("teamHqBoard"));
  auto* column = new QVBoxLayout(board);
  column->setContentsMargins(12, 10, 12, 0);
  auto* tabs = new QHBoxLayout;
  // The counts differ in kind: the first is the number of open tasks, while files and notes count
  // all their entries. With 5 tasks of which 2 are done, the tab is meant to read 3, though the
  // list below still shows 5 cards.
  const std::tuple<QString, QString, QColor> tabSpecs[] = {
      {QStringLiteral("tasks"), QStringLiteral("✅ Pendientes (") + QString::number(Rules::openTaskCount(overview)) + QLatin1Char(')'), kGreen},
      {QStringLiteral("library"), QStringLiteral("📁 Archivos (") + QString::number(files.size()) + QLatin1Char(')'), kSky},
      {QStringLiteral("memory"), QStringLiteral("📌 Notas (") + QString::number(notes.size()) + QLatin1Char(')'), kViolet}};
  for (const auto& [key, label, color] : tabSpecs) {
    const bool on = state.tab == key;
    QPushButton* tab = TeamUi::pill(label, on ? color : palette.text, on ? QColor(color.red(), color.green(), color.blue(), 46) : palette.panel,
                                    on ? color : palette.border, [setTab = actions.setTab, key] { setTab(key); }, 12);
    tabs->addWidget(tab, 1);
  }
  column->addLayout(tabs);
  auto* content = new QWidget;
  auto* list = new QVBoxLayout(content);
  list->setContentsMargins(0, 8, 0, 8);
  list->setSpacing(8);
  const QString& tab = state.tab;
  // Only tasks and notes can be typed in, so the files tab has no entry box. The two share one box
  // and differ in draft, hint, callbacks and colour.
  if (tab == QLatin1String("tasks") || tab == QLatin1String("memory")) {
    const bool isTasks = tab == QLatin1String("tasks");
    QFrame* entry = TeamUi::box(palette.panel, palette.border, 12);
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(8, 8, 8, 8);
    // The field starts from the draft kept in the state. Without that, a rebuild of the board
    // would wipe out half-typed text.
    QLineEdit* field = entryField(isTasks ? state.taskDraft : state.noteDraft,
                                  isTasks ? QStringLiteral("Anotar pendiente (ej: Llamar a proveedor a las 4pm)...")
                                          : QStringLiteral("Ej: Inversiones Velcaro paga los viernes por BCP..."),
                                  palette);
    field->setObjectName(isTasks ? QStringLiteral("teamTaskEntry") : QStringLiteral("teamNoteEntry"));
    // `textEdited` fires for the user's typing but not for text set by code, so filling in the
    // draft does not report it back as an edit.
    QObject::connect(field, &QLineEdit::textEdited, field, isTasks ? actions.taskDraftEdited : actions.noteDraftEdited);
    // The text is read at the moment of the tap, not when the board is built, and is passed on as
    // typed. Field and button share one box, so the pointer is good whenever the button can be
    // tapped.
    auto submit = [submitText = isTasks ? actions.addTask : actions.saveNote, field] { submitText(field->text()); };
    // Only the button sends: Enter in the field sends nothing.
    row->addWidget(field, 1);
    const QColor color = isTasks ? kGreen : kViolet;
    row->addWidget(TeamUi::pill(isTasks ? QStringLiteral("+ Anotar") : QStringLiteral("Guardar"), Qt::white, color, color, submit));
    list->addWidget(entry);
  }
  if (tab == QLatin1String("tasks")) {
    if (tasks.isEmpty())
      list->addWidget(emptyCard(QStringLiteral("✅ Todo al día, no hay pendientes."),
                                QStringLiteral("Anótalo arriba o toca \"➕ Pendiente\" en cualquier mensaje del chat."), palette));
    for (const Json& task : tasks) {
      const qint64 id = TeamCatalogues::idOf(task);
      // A task without a status counts as `working`, which shows as to do, in sky blue, with an
      // open circle.
      const QString status = JsonValues::text(task, {"status"}, QStringLiteral("working"));
      const bool done = status == QLatin1String("done");
      const QColor color = statusColor(status);
      // The mark toggles: a done task goes back to `working`, and any other goes to `done`,
      // including one that was waiting for confirmation. Reopening therefore does not bring back
      // `needs_input`.
      QPushButton* mark = iconButton(done ? QStringLiteral("✔") : QStringLiteral("○"), color,
                                     [update = actions.updateTask, id, done] { update(done ? QStringLiteral("working") : QStringLiteral("done"), id); });
      QFrame* card = itemCard(color, mark, JsonValues::text(task, {"title"}, QStringLiteral("Tarea")),
                              JsonValues::text(task, {"assignee_name"}, QStringLiteral("Equipo")) + QStringLiteral(" · ") + statusLabel(status) +
                                  TeamOutbox::markOf(task),
                              color, palette, done);
      // The cast holds because itemCard gives its card a QHBoxLayout; a different layout there
      // would break it.
      auto* row = static_cast<QHBoxLayout*>(card->layout());
      // A finished task has nothing left to ask, so it loses the question control and keeps only
      // the mark and the bin.
      if (!done) {
        // A second toggle, between `working` and `needs_input`. Amber shows that the question is
        // already raised and that a tap withdraws it.
        const bool needs = status == QLatin1String("needs_input");
        row->addWidget(iconButton(QStringLiteral("?"), needs ? kAmber : palette.muted, [update = actions.updateTask, id, needs] {
          update(needs ? QStringLiteral("working") : QStringLiteral("needs_input"), id);
        }));
      }
      // Deletion travels through the same callback as a status change, with `delete` in place of
      // the status, so `updateTask` must handle that word as well.
      row->addWidget(iconButton(QStringLiteral("🗑"), palette.muted, [update = actions.updateTask, id] { update(QStringLiteral("delete"), id); }));
      // Added to the text column rather than the row, so the two choices stand under the title and
      // status instead of squeezing in beside the icons.
      addSetAsideActions(card, task, QStringLiteral("tasks"), actions, color);
      list->addWidget(card);
    }
  } else if (tab == QLatin1String("library")) {
    if (files.isEmpty())
      list->addWidget(emptyCard(QStringLiteral("📁 Aún no hay archivos en este grupo."),
                                QStringLiteral("Aquí quedan guardados todos los PDFs, Excel, facturas SUNAT y mensajes de cobro "
                                               "generados en el chat."),
                                palette));
    for (const Json& file : files) {
      QFrame* card = itemCard(palette.border, TeamUi::label(JsonValues::text(file, {"icon"}, QStringLiteral("📄")), palette.text, 20),
                              JsonValues::text(file, {"title"}, QStringLiteral("Documento")),
                              JsonValues::text(file, {"subtitle"}) + QStringLiteral(" · ") + JsonValues::text(file, {"time"}),
                              palette.muted, palette);
      const QString url = JsonValues::text(file, {"url"});
      const QString preview = JsonValues::text(file, {"text_preview"});
      const QColor accent = state.accent;
      // A link wins over a text preview: with both present only the open button is shown. With
      // neither, the card has no control at all.
      if (!url.isEmpty())
        card->layout()->addWidget(TeamUi::pill(QStringLiteral("Abrir"), accent, QColor(Qt::transparent), accent,
                                               [open = actions.openLink, url] { open(url); }));
      else if (!preview.isEmpty())
        card->layout()->addWidget(iconButton(QStringLiteral("📋"), accent, [notice = actions.notice, preview] {
          // The clipboard is written here directly, with the text captured when the card was
          // built; the callback only announces it.
          QGuiApplication::clipboard()->setText(preview);
          notice({QStringLiteral("📋 Contenido copiado al portapapeles."), QColor(0x05, 0x96, 0x69)});
        }));
      list->addWidget(card);
    }
  } else {
    // This branch takes every tab value other than `tasks` and `library`, so an unknown one lists
    // the notes too, but without the entry box, which is tied to `memory` by name.
    if (notes.isEmpty())
      list->addWidget(emptyCard(QStringLiteral("📌 Aún no hay notas guardadas."),
                                QStringLiteral("Escribe en el chat \"@ixa recuerda que...\" o anota un acuerdo arriba para que "
                                               "@ixa te avise siempre."),
                                palette));
    for (const Json& note : notes) {
      const qint64 id = TeamCatalogues::idOf(note);
      QFrame* card = itemCard(kViolet, TeamUi::label(QStringLiteral("🧠"), kViolet, 18), JsonValues::text(note, {"memory_text"}),
                              QStringLiteral("Por ") + JsonValues::text(note, {"created_by"}, QStringLiteral("Equipo")) +
                                  QStringLiteral(" · ") + JsonValues::text(note, {"created_at"}) + TeamOutbox::markOf(note),
                              palette.muted, palette);
      // Notes have a delete callback of their own, unlike tasks. They have no status, so the bin
      // is their only regular control.
      card->layout()->addWidget(iconButton(QStringLiteral("🗑"), palette.muted, [deleteNote = actions.deleteNote, id] { deleteNote(id); }));
      addSetAsideActions(card, note, QStringLiteral("memories"), actions, kViolet);
      list->addWidget(card);
    }
  }
  // The stretch takes up the spare height, so a few cards stay at the top at their natural size.
  list->addStretch(1);
  // Only the content scrolls. The tabs are in the outer column and stay in reach in a long list,
  // while the entry box scrolls away with the cards.
  column->addWidget(TeamUi::scrolling(content), 1);
  return board;
}

// A form of three text fields that are read together. Nothing is checked or converted here: the
// total is handed over as text, and `submit` has to cope with an empty or non-numeric one.
QWidget* purchaseForm(const TeamPurchaseEntries& entries, const TeamPurchaseFormActions& actions, const TeamPalette& palette) {
  const QColor rose(0xFB, 0x71, 0x85);
  QFrame* card = TeamUi::box(palette.dark ? QColor(0x2D, 0x12, 0x25) : QColor(0xFD, 0xF2, 0xF8), rose, 14);
  card->setObjectName(QStringLiteral("teamBox"));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(12, 8, 12, 10);
  auto* header = new QHBoxLayout;
  header->addWidget(TeamUi::label(QStringLiteral("📦 Procesar Comprobante de Compra con @ixa (2 cr.)"), rose, 12.5, 800), 1);
  header->addWidget(iconButton(QStringLiteral("✕"), rose, actions.close));
  column->addLayout(header);
  auto* fields = new QHBoxLayout;
  // The fields come filled in, so their names stand above them rather than as placeholders.
  const auto labelledField = [&](const QString& name, const QString& text, int share) {
    // One name serves as placeholder, caption and the end of the object name, so rewording a
    // caption also renames the field for whatever looks it up.
    QLineEdit* field = entryField(text, name, palette);
    field->setObjectName(QStringLiteral("teamPurchaseField_") + name);
    auto* labelled = new QVBoxLayout;
    labelled->setSpacing(3);
    QLabel* caption = TeamUi::label(name, palette.muted, 10.5, 700);
    caption->setBuddy(field);
    labelled->addWidget(caption);
    labelled->addWidget(field);
    // The share is the stretch in the row. With 3, 2 and 2 the supplier gets about three sevenths
    // of the width, as names run longer than numbers.
    fields->addLayout(labelled, share);
    return field;
  };
  QLineEdit* supplier = labelledField(QStringLiteral("Proveedor"), entries.supplier, 3);
  QLineEdit* number = labelledField(QStringLiteral("N° Factura"), entries.number, 2);
  QLineEdit* total = labelledField(QStringLiteral("Total S/"), entries.total, 2);
  // Reads the fields afresh on each call, so an edit and a submit both report all three current
  // values, not only the field that changed. The captured pointers are children of the card, as is
  // the button that uses them.
  const auto typed = [supplier, number, total] { return TeamPurchaseEntries{supplier->text(), number->text(), total->text()}; };
  // The screen keeps the entries, so a rebuild of the page shows what was typed.
  for (QLineEdit* field : {supplier, number, total})
    QObject::connect(field, &QLineEdit::textEdited, field, [edited = actions.edited, typed] { edited(typed()); });
  column->addLayout(fields);
  const QColor button(0xE1, 0x1D, 0x48);
  column->addWidget(TeamUi::pill(QStringLiteral("⚡ Enviar al Grupo y Procesar con @ixa (2 cr.)"), Qt::white, button, button,
                                 [submit = actions.submit, typed] { submit(typed()); }));
  return card;
}

// The drawer is filled from top to bottom: header, groups, shortcuts allowed by the capabilities,
// the notification switch, then the administration part for administrators. The local lambdas that
// capture by reference are used only during this call; handlers kept by widgets hold copies.
QWidget* optionsDrawer(const TeamDrawerState& state, const TeamDrawerActions& actions, const TeamPalette& palette, QWidget* parent) {
  const Json& overview = *state.overview;
  const bool admin = state.admin;
  const QColor eye = state.eyes.color;
  auto* drawer = new QFrame(parent);
  drawer->setObjectName(QStringLiteral("teamOptionsDrawer"));
  // The style is limited to the drawer's own object name. Without the selector, the border and
  // background would also apply to the widgets inside it.
  drawer->setStyleSheet(QStringLiteral("QFrame#teamOptionsDrawer{background:%1;border-right:1px solid %2;}")
                            .arg(TeamUi::css(palette.page), TeamUi::css(palette.border)));
  auto* column = new QVBoxLayout(drawer);
  column->setContentsMargins(14, 14, 14, 10);
  auto* header = new QHBoxLayout;
  header->addWidget(new IxaRestingEyesAvatar(eye, 46, state.eyes.persona, state.eyes.glow, state.eyes.expression, true));
  auto* titles = new QVBoxLayout;
  titles->addWidget(TeamUi::label(QStringLiteral("Opciones de Equipo"), palette.text, 16, 800));
  // A long company name gives way: the glow after it stays whole.
  auto* line = new QHBoxLayout;
  line->setSpacing(0);
  auto* company = new IxaElidedLabel(ProfileService::instance().profile().company.name);
  // Plain text makes a name containing markup characters appear as written instead of being read
  // as rich text.
  company->setTextFormat(Qt::PlainText);
  company->setFont(IxaTheme::font(11.5, 600));
  company->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(TeamUi::css(eye)));
  line->addWidget(company);
  // The glow is a fraction shown as a rounded percentage: 0.85 gives 85%.
  QLabel* glow = TeamUi::label(QStringLiteral(" · Ojo ") + QString::number(std::llround(state.eyes.glow * 100)) + QLatin1Char('%'),
                               eye, 11.5, 600);
  glow->setObjectName(QStringLiteral("teamDrawerGlow"));
  // A fixed width keeps the percentage from shrinking, so the elided company name before it gives
  // up the space.
  glow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  line->addWidget(glow);
  line->addStretch(1);
  titles->addLayout(line);
  header->addLayout(titles, 1);
  QPushButton* closeButton = iconButton(QStringLiteral("✕"), palette.muted, actions.close);
  closeButton->setObjectName(QStringLiteral("ixa_team_drawer_close"));
  header->addWidget(closeButton);
  column->addLayout(header);

  auto* content = new QWidget;
  // In place before it is filled: the cards below are made inside it.
  QScrollArea* listArea = TeamUi::scrolling(content, 0, drawer);
  listArea->setObjectName(QStringLiteral("ixa_team_drawer_list"));
  // Its tiles take the keys and it scrolls to them; as a stop of its own it would hold them unseen.
  listArea->setFocusPolicy(Qt::NoFocus);
  column->addWidget(listArea, 1);
  auto* list = new QVBoxLayout(content);
  list->setContentsMargins(0, 8, 0, 8);
  list->setSpacing(6);
  // Adds a heading straight to the list, so calls must come in the order the sections appear. The
  // trailing widget is optional and gets its parent when the row is added.
  auto section = [&](const QString& title, QWidget* trailing = nullptr) {
    auto* row = new QHBoxLayout;
    row->addWidget(TeamUi::label(title, palette.muted, 10.5, 800), 1);
    if (trailing) row->addWidget(trailing);
    list->addSpacing(6);
    list->addLayout(row);
  };
  // Each tile named by what it opens: the keyboard on it goes to its successor when the drawer is filled again.
  auto tile = [&](const char* name, const QString& icon, const QString& title, const QString& subtitle, const QColor& accent,
                  std::function<void()> tap) {
    // Made inside `content` from the start, and named by the short word passed in, which must be
    // unique in the drawer.
    QFrame* card = TeamUi::box(palette.panel, QColor(accent.red(), accent.green(), accent.blue(), 90), 12, 1, content,
                               QStringLiteral("ixa_team_drawer_") + QLatin1String(name));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(10, 7, 8, 7);
    row->setSpacing(10);
    QLabel* square = TeamUi::label(icon, accent, 14);
    square->setAlignment(Qt::AlignCenter);
    square->setFixedSize(32, 32);
    square->setStyleSheet(QStringLiteral("background:%1;border-radius:9px;").arg(TeamUi::css(accent, 0.15)));
    row->addWidget(square, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(TeamUi::label(title, accent, 12.5, 700, true));
    texts->addWidget(TeamUi::label(subtitle, palette.muted, 11, 400, true));
    row->addLayout(texts, 1);
    row->addWidget(TeamUi::label(QStringLiteral("›"), palette.muted, 17, 700), 0, Qt::AlignVCenter);
    // `tap` is used exactly as given. Closing the drawer is not built in, so a tile that should
    // close it has to wrap its action in `closing`.
    TeamUi::onPress(card, palette.text, std::move(tap));
    list->addWidget(card);
  };
  // Wraps an action so that the drawer closes before it runs. Both functions are copied into the
  // result, which can therefore outlive this call.
  auto closing = [close = actions.close](std::function<void()> then) { return [close, then] { close(); then(); }; };

  // Stays null for anyone but an administrator, and `section` then leaves out the trailing
  // control.
  QPushButton* newGroup = nullptr;
  if (admin) {
    newGroup = TeamUi::pill(QStringLiteral("+ Nuevo"), kGreen, QColor(0x10, 0xB9, 0x81, 30), kGreen,
                            closing([openStudio = actions.openStudio] { openStudio(0, true); }), 10.5);
    newGroup->setObjectName(QStringLiteral("ixa_team_drawer_new_group_pill"));
  }
  section(QStringLiteral("GRUPOS DEL EQUIPO"), newGroup);
  const qint64 activeId = state.activeGroupId;
  // A company may hold thousands of groups, each tile with its moving avatar: only those in view
  // are built.
  // The tiles read the groups where the state's overview holds them.
  const QList<const Json*> groups = Rules::groupsOf(overview);
  // Captured by value because LazyRows keeps the function and calls it later, as rows come into
  // view. `groups` holds pointers into the overview, not copies, so the groups must stay alive and
  // in place as long as rows can still be built.
  const auto makeTile = [groups, state, actions, palette](int index, QWidget* parent) {
    return groupTile(*groups.at(index), state, actions, palette, parent);
  };
  // An empty list has to be skipped, since measuring the height needs a tile at index 0.
  if (!groups.isEmpty()) {
    // The first tile is built only to learn its height and deleted again without being shown. That
    // one height is used for all rows, so the tiles must stay equally tall; the elided one-line
    // name in groupTile helps keep it so.
    QWidget* first = makeTile(0, nullptr);
    const int height = first->sizeHint().height();
    delete first;
    list->addWidget(new LazyRows(int(groups.size()), height, list->spacing(), makeTile));
  }

  // Two capabilities govern three tiles: `tasks_notes` covers both tasks and notes,
  // `files_exports` only the files. The section heading appears if either is held, so it never
  // stands over nothing.
  const bool tasks = state.hasCap(QStringLiteral("tasks_notes"));
  const bool files = state.hasCap(QStringLiteral("files_exports"));
  const qint64 open = Rules::openTaskCount(overview);
  const qsizetype noteCount = listOf(overview, "memories").size();
  const qsizetype fileCount = listOf(overview, "library_items").size();
  // Captures the bare pointer, not a copy of the characters, so `tab` must be a string literal or
  // something that lives as long.
  auto board = [&](const char* tab) { return closing([openBoard = actions.openBoard, tab] { openBoard(QString::fromLatin1(tab)); }); };
  if (tasks || files) section(QStringLiteral("PENDIENTES, ARCHIVOS Y NOTAS"));
  // The count appears in the title only above zero: 3 open tasks give "Pendientes del Equipo (3
  // por hacer)", none gives the bare title.
  if (tasks)
    tile("tasks", QStringLiteral("✅"), open > 0 ? QStringLiteral("Pendientes del Equipo (") + QString::number(open) + QStringLiteral(" por hacer)")
                  : QStringLiteral("Pendientes del Equipo"),
         QStringLiteral("Encargos del chat para que nada se olvide"), kGreen, board("tasks"));
  if (files)
    tile("library", QStringLiteral("📁"), fileCount > 0 ? QStringLiteral("Archivos y PDFs (") + QString::number(fileCount) + QLatin1Char(')')
                       : QStringLiteral("Archivos y PDFs"),
         QStringLiteral("Reportes PDF, Excel, facturas SUNAT y cobros"), kSky, board("library"));
  if (tasks)
    tile("memory", QStringLiteral("📌"), noteCount > 0 ? QStringLiteral("Notas que IXA recuerda (") + QString::number(noteCount) + QLatin1Char(')')
                       : QStringLiteral("Notas que IXA recuerda"),
         QStringLiteral("Acuerdos de clientes y pagos que @ixa te avisa"), kViolet, board("memory"));
  // The one tile here that does not close the drawer: its callback is passed without `closing`. It
  // depends on neither role nor capability, so it is offered to everyone.
  const bool enabled = state.notificationsOn;
  tile("notifications", enabled ? QStringLiteral("🔔") : QStringLiteral("🔕"),
       enabled ? QStringLiteral("Notificaciones de Chat: ACTIVAS") : QStringLiteral("Notificaciones de Chat: SILENCIADAS"),
       enabled ? QStringLiteral("Recibes avisos tipo chat y sonido cuando tu equipo o @ixa escriben")
               : QStringLiteral("Toca para volver a activar avisos y sonido del equipo"),
       enabled ? kGreen : QColor(0x94, 0xA3, 0xB8), actions.toggleNotifications);

  if (admin) {
    section(QStringLiteral("ADMINISTRACIÓN Y PERSONALIZACIÓN"));
    // Access is set per group, so the tile is offered only when one is active. The id is the one
    // active when the drawer was built.
    if (state.hasActiveGroup)
      tile("access", QStringLiteral("👥"), QStringLiteral("Personas y Funciones del Grupo"),
           QStringLiteral("Designar quién entra y qué acciones están activas en este canal"), kGreen,
           closing([openAccess = actions.openGroupAccess, activeId] { openAccess(activeId); }));
    // Makes the tap for one step of the studio. The tiles are not in step order: automatic sends
    // open step 3 and the company-wide tile after them step 2, so the number must not be taken
    // from the position.
    auto studio = [&](int step, bool createNew = false) {
      return closing([openStudio = actions.openStudio, step, createNew] { openStudio(step, createNew); });
    };
    tile("studio_name", QStringLiteral("✏️"), QStringLiteral("Nombre y Estilo del Grupo"), QStringLiteral("Editar nombre, título de IXA, icono y diseño visual"), eye, studio(0));
    tile("studio_eyes", QStringLiteral("👁"), QStringLiteral("Color y Brillo de Ojos de IXA"), QStringLiteral("Cambiar color de ojos, iluminosidad y especialista"), eye, studio(1));
    tile("studio_sends", QStringLiteral("⏰"), QStringLiteral("Envíos Automáticos (Hora / Acción)"),
         QStringLiteral("Reportes PDF por hora o avisos en vivo al cerrar caja, facturar o abastecer"), kGreen, studio(3));
    tile("studio_company", QStringLiteral("🌐"), QStringLiteral("Repercusión en IXA Global"), QStringLiteral("Sincronizar ojos y estilo de este grupo con toda la empresa"), eye,
         studio(2));
    // Does the same as the pill beside the groups heading: step 0 with the flag for a new group.
    tile("new_group", QStringLiteral("➕"), QStringLiteral("Crear Nuevo Grupo de Equipo"), QStringLiteral("Añadir un nuevo canal personalizado a tu empresa"),
         QColor(0x2A, 0x9D, 0x5C), studio(0, true));

    section(QStringLiteral("CAMBIAR AGENTE ESPECIALISTA (@IXA)"));
    const QList<Json> personas = listOf(overview, "ixa_personas");
    for (qsizetype index = 0; index < personas.size(); ++index) {
      const Json& persona = personas.at(index);
      // A persona without a key falls back to `chief`, and that is also what a tap reports and
      // what is compared with the current persona.
      const QString key = JsonValues::text(persona, {"key"}, QStringLiteral("chief"));
      const QColor color = Rules::eyeColorForPersona(key);
      const bool selected = key == state.eyes.persona;
      QFrame* card = TeamUi::box(selected ? QColor(color.red(), color.green(), color.blue(), 38) : palette.panel,
                                 selected ? color : palette.border, 12, selected ? 1.5 : 1, content,
                                 // By place: a key is the server's text, not a name a style sheet can hold.
                                 QStringLiteral("ixa_team_drawer_persona_") + QString::number(index));
      auto* row = new QHBoxLayout(card);
      row->setContentsMargins(8, 6, 8, 6);
      // Each preview takes the persona's own colour and default expression but the current glow,
      // so it shows how the eyes would look at the present brightness.
      row->addWidget(new IxaRestingEyesAvatar(color, 34, key, state.eyes.glow, Rules::defaultExpressionForPersona(key), selected));
      auto* texts = new QVBoxLayout;
      texts->addWidget(TeamUi::label(JsonValues::text(persona, {"name"}, QStringLiteral("IXA")), selected ? color : palette.text, 12.5, 700));
      // The role line is left out when it comes back empty, so the card does not keep a blank
      // second line.
      if (const QString role = NameWithRole::line(JsonValues::text(persona, {"role"})); !role.isEmpty())
        texts->addWidget(TeamUi::label(role, palette.muted, 10.5));
      row->addLayout(texts, 1);
      if (selected) row->addWidget(TeamUi::label(QStringLiteral("✔"), color, 14, 800));
      // The selected persona can be tapped as well: the drawer closes and the same key is reported
      // again, so `choosePersona` must accept a choice that changes nothing.
      TeamUi::onPress(card, palette.text, closing([choose = actions.choosePersona, key] { choose(key); }));
      list->addWidget(card);
    }
  }
  list->addStretch(1);
  return drawer;
}

}  // namespace TeamSideViews
