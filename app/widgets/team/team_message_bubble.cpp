/*
 * Builds one chat message into a widget tree in the constructor: picture, coloured bubble, header,
 * delivery mark, work trace, text, payload card and reactions. _answers records what the context
 * said at that time, and the builders read it. For a later message and context, drawsAs tells
 * whether this tree would come out the same; if so, rebind swaps the data underneath and the
 * widgets stay. Several handlers read _message when they are clicked, so after a rebind they pass
 * on the new one.
 */
#include "widgets/team/team_message_bubble.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/name_with_role.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/team/team_catalogues.h"
#include "services/team/team_outbox.h"
#include "services/team/team_workspace_rules.h"
#include "theme/ixa_theme.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/ixa_elided_label.h"
#include "widgets/common/text_box.h"
#include "widgets/mascot/ixa_resting_eyes_avatar.h"
#include "widgets/team/team_payload_card_view.h"
#include "widgets/team/team_reaction_sheet.h"
#include "widgets/team_settings/team_sheet_parts.h"

namespace Rules = TeamWorkspaceRules;

namespace {

const QColor kGreen(0x10, 0xB9, 0x81);

// The message's action type decides first, then the live eyes, then the persona's default. The
// live expression counts when the message's persona is the one the eyes now show, so a purchases
// message doesn't take on the look of a billing face.
QString expressionFor(const Json& message, const QString& persona, const TeamEyes& eyes) {
  const QString action = JsonValues::text(message, {"action_type"}).toLower();
  if (action == QLatin1String("validation_error") || action == QLatin1String("action_blocked")) return QStringLiteral("error_x");
  if (action == QLatin1String("clarification_needed")) return QStringLiteral("dizzy");
  if (action == QLatin1String("top_debtors_8am")) return QStringLiteral("focused");
  if (action == QLatin1String("monthly_payments_chart") || action == QLatin1String("payment_verification"))
    return QStringLiteral("calm");
  static const QStringList happy = {"voucher_emitted", "voucher_preview", "purchase_processed", "cash_closed", "cash_opened"};
  if (happy.contains(action)) return QStringLiteral("happy");
  if (action == QLatin1String("welcome")) return QStringLiteral("wink");
  if (persona == eyes.persona && !eyes.expression.isEmpty()) return eyes.expression;
  return Rules::defaultExpressionForPersona(persona);
}

QColor personColor(const QString& senderName) {
  const QString name = senderName.trimmed().toLower();
  if (name.contains(QStringLiteral("zoil"))) return QColor(0x05, 0x96, 0x69);
  if (name.contains(QStringLiteral("renato"))) return QColor(0xD9, 0x77, 0x06);
  return QColor(0x25, 0x63, 0xEB);
}

// Without a payload object the result is a null Json, which the constructor's is_object() checks
// turn away.
Json payloadOf(const Json& message) {
  const Json* payload = JsonValues::objectAt(message, "payload");
  return payload ? *payload : Json();
}

Json reactionsOf(const Json& message) {
  const Json* payload = JsonValues::objectAt(message, "payload");
  const Json* raw = payload ? JsonValues::firstPresent(*payload, {"reactions"}) : nullptr;
  return IxaAgentService::normalizeTeamReactions(raw ? *raw : Json());
}

bool isIxaMessage(const Json& message) { return JsonValues::text(message, {"sender_type"}) == QLatin1String("ixa"); }

}  // namespace

// Searches the name and role together for word stems, and the first hit wins. The order matters:
// "Director de compras" holds two of them and comes out as purchases, because director is tested
// last. Without a hit the message's own agent_persona is used, then activePersona.
QString TeamMessageBubble::personaOf(const Json& message, const QString& activePersona) {
  const QString words = (JsonValues::text(message, {"sender_name"}) + QLatin1Char(' ') +
                         JsonValues::text(message, {"sender_role"})).toLower();
  if (words.contains(QStringLiteral("factur"))) return QStringLiteral("billing");
  if (words.contains(QStringLiteral("compra"))) return QStringLiteral("purchases");
  if (words.contains(QStringLiteral("cobro")) || words.contains(QStringLiteral("cobranza"))) return QStringLiteral("collections");
  if (words.contains(QStringLiteral("caja")) || words.contains(QStringLiteral("arqueo"))) return QStringLiteral("cashier");
  if (words.contains(QStringLiteral("director"))) return QStringLiteral("chief");
  return JsonValues::text(message, {"agent_persona"}, activePersona);
}

QString TeamMessageBubble::senderNameOf(const Json& message) {
  return JsonValues::text(message, {"sender_name"}, QStringLiteral("Equipo"));
}

// Takes the first letters of the first two words, or the first two letters of a single one: "caja
// central norte" gives CC, "ventas" gives VE and a blank name EQ.
QString TeamMessageBubble::initialsOf(const QString& senderName) {
  const QStringList words = senderName.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (words.size() >= 2) return (words[0].left(1) + words[1].left(1)).toUpper();
  const QString name = senderName.trimmed();
  return name.isEmpty() ? QStringLiteral("EQ") : name.left(2).toUpper();
}

// Answers is filled by position, so the order of these values has to follow its fields. For an
// assistant's message isMine isn't asked, and mine is false. drawsAs calls this again and
// compares, so a further answer of the context that changes the look has to be added here.
TeamMessageBubble::Answers TeamMessageBubble::answersFor(const Json& message, const TeamBubbleContext& context) {
  const qint64 id = TeamCatalogues::idOf(message);
  return {!isIxaMessage(message) && context.isMine(message), context.isConfirming(id), context.isTraceExpanded(id),
          context.shownTextLength(id)};
}

// The two pointers are compared before the contents, which spares a walk through the whole Json
// when the message object is the same. Callbacks are no part of the test.
bool TeamMessageBubble::drawsAs(const Json& message, const TeamBubbleContext& context) const {
  return context.eyes == _context.eyes && context.myReactionKey == _context.myReactionKey &&
         answersFor(message, context) == _answers &&
         (&message == _message.get() || message == *_message);
}

// Touches no widget and leaves _id and _answers as they are, so it fits a message and context for
// which drawsAs has just said yes. shared must not be null: handlers dereference _message without
// a check.
void TeamMessageBubble::rebind(TeamBubbleContext context, std::shared_ptr<const Json> shared) {
  _context = std::move(context);
  _message = std::move(shared);
}

TeamMessageBubble::TeamMessageBubble(TeamBubbleContext context, std::shared_ptr<const Json> shared, const TeamPalette& palette,
                                     QWidget* parent)
    : QWidget(parent), _context(std::move(context)), _message(std::move(shared)), _palette(palette) {
  // Read through the members from here on, as the parameters have been moved from.
  const Json& message = *_message;
  const TeamEyes& eyes = _context.eyes;
  _id = TeamCatalogues::idOf(message);
  // Set before the parts are built: _header, _addBody, _workTrace and _reactionRow read _id or
  // _answers.
  _answers = answersFor(message, _context);
  const bool isIxa = isIxaMessage(message);
  const bool mine = _answers.mine;
  const QString persona = personaOf(message, eyes.persona);
  const QColor personaColor = Rules::eyeColorForPersona(persona);
  const QString sender = senderNameOf(message);
  const QColor person = personColor(sender);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 4, 4, 4);
  row->setSpacing(8);
  if (mine) row->addStretch(1);
  if (isIxa) {
    auto* avatar = new IxaRestingEyesAvatar(personaColor, 36, persona, eyes.glow, expressionFor(message, persona, eyes), false);
    row->addWidget(avatar, 0, Qt::AlignTop);
  } else if (!mine) {
    QLabel* initials = TeamUi::label(initialsOf(sender), person, 11, 800);
    initials->setFixedSize(34, 34);
    initials->setAlignment(Qt::AlignCenter);
    initials->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:17px;").arg(TeamUi::css(person), TeamUi::css(person, 0.15)));
    row->addWidget(initials, 0, Qt::AlignTop);
  }

  QColor fill, border, headerColor, bodyColor;
  if (isIxa) {
    fill = palette.dark ? QColor(0x16, 0x26, 0x20) : QColor(Qt::white);
    border = personaColor;
    headerColor = personaColor;
    bodyColor = palette.text;
  } else if (mine) {
    fill = QColor(0x13, 0x4E, 0x3A);
    border = QColor(0x10, 0xB9, 0x81, 90);
    headerColor = QColor(0xA7, 0xF3, 0xD0);
    bodyColor = Qt::white;
  } else {
    fill = palette.dark ? QColor(0x1E, 0x29, 0x3B) : QColor(0xF1, 0xF5, 0xF9);
    border = QColor(person.red(), person.green(), person.blue(), 90);
    headerColor = person;
    bodyColor = palette.text;
  }
  auto* column = new QVBoxLayout;
  column->setSpacing(4);
  // Made inside the bubble, as the header is inside it: a part moved into a styled page is styled
  // again with everything under it.
  auto* bubble = new QFrame(this);
  // The name is the style sheet's selector, which keeps the fill and border off the frames inside,
  // such as the trace's box.
  bubble->setObjectName(QStringLiteral("teamBubble"));
  // 24 is the two side margins of 12 set on the inside layout, so the text keeps kBodyWidth.
  bubble->setMaximumWidth(kBodyWidth + 24);
  // The sharper corner has to follow border-radius in the rule, because the later declaration
  // wins; it sits at the top on the sender's side.
  bubble->setStyleSheet(QStringLiteral("QFrame#teamBubble{background:%1;border:1px solid %2;border-radius:14px;%3:3px;}")
                            .arg(TeamUi::css(fill), TeamUi::css(border),
                                 mine ? QStringLiteral("border-top-right-radius") : QStringLiteral("border-top-left-radius")));
  auto* inside = new QVBoxLayout(bubble);
  inside->setContentsMargins(12, 8, 12, 10);
  inside->setSpacing(6);
  inside->addWidget(_header(bubble, isIxa, mine, headerColor));
  // Whether it reached the server, and why not, is read whole under the header, on as many lines
  // as it takes: the header's line is the name's and the time's.
  if (const QString mark = TeamOutbox::markOf(message); !mark.isEmpty()) {
    // Cuts off the length of " · ", three letters, as the mark stands on a line of its own here
    // and needs no separator; a mark that began otherwise would lose letters of its own.
    QLabel* state = TeamUi::label(mark.mid(QStringLiteral(" · ").size()), headerColor, 11, 700, true);
    state->setObjectName(QStringLiteral("teamBubbleMark"));
    inside->addWidget(state);
  }
  const Json payload = payloadOf(message);
  if (isIxa && payload.is_object())
    if (QWidget* trace = _workTrace(payload, personaColor)) inside->addWidget(trace);
  _addBody(inside, bodyColor);
  // Needs the callback as well as the state: without resolveSetAside the actions would have
  // nothing to call.
  if (TeamOutbox::isSetAside(message) && _context.resolveSetAside)
    inside->addWidget(TeamUi::setAsideActions([resolve = _context.resolveSetAside, id = _id](bool again) { resolve(id, again); },
                                              TeamOutbox::maySendAgain(message), headerColor, border));
  if (payload.is_object()) {
    const TeamPayloadCard card = buildTeamPayloadCard(payload, isIxa ? personaColor : eyes.color);
    if (QWidget* view = buildTeamPayloadCardView(card, palette, _answers.confirming,
                                                 [this, run = _context.runCardAction](const TeamCardAction& action) {
                                                   // Holds the message through the call. If run leads
                                                   // to a rebind, _message drops its Json, and the
                                                   // reference handed to run would dangle without this
                                                   // copy. The task and reaction handlers below do the
                                                   // same.
                                                   const std::shared_ptr<const Json> kept = _message;
                                                   run(*kept, action);
                                                 }))
      inside->addWidget(view);
  }
  column->addWidget(bubble);
  const Json reactions = reactionsOf(message);
  if (reactions.is_object() && !reactions.empty()) column->addWidget(_reactionRow(reactions, mine));
  row->addLayout(column, 0);
  if (!mine) row->addStretch(1);
  // Reactions need a message id of 1 or more; the header's chip, the reaction row and the context
  // menu keep to the same limit.
  if (_id >= 1) TeamUi::onLongPress(bubble, [this] { _showReactionSheet(); });
}

void TeamMessageBubble::_addBody(QVBoxLayout* inside, const QColor& color) {
  // Laid out up to a length and, within it, as far as the bubble's lines hold: a huge message or a
  // run of emoji would hold the window for seconds.
  const qsizetype length = _answers.shownLength;
  Rules::ShownText body = Rules::shownMessageText(*_message, length);
  const QFont font = IxaTheme::font(13, 400);
  // The length asked for, read as the lines that many letters fill in a bubble.
  const int lines = int(std::clamp<qsizetype>(length / kLettersPerLine, 1, 1 << 20));
  // lines is at least 1 even for a length below kLettersPerLine, and its upper clamp keeps the
  // cast to int in range. A text of many short lines passes the cut by length but is stopped here.
  const qsizetype fits = TextBound::boxEnd(body.shown, 0, TextBox::of(font, kBodyWidth, lines));
  // Done before truncate, while shown still has its old size: with 1000 letters shown, 700 that
  // fit and a rest of 200, the button offers 500.
  body.rest += body.shown.size() - fits;
  body.shown.truncate(fits);
  QLabel* label = TeamUi::label(QString(), color, 13, 400, true);
  // The bubble pages its text itself: the label shows the whole part.
  label->setText(body.shown);
  label->setObjectName(QStringLiteral("teamBubbleText"));
  inside->addWidget(label);
  if (body.rest == 0) return;
  // The click doesn't lengthen the label itself. It reports the id, and when shownTextLength then
  // gives another length, drawsAs no longer holds for this bubble.
  QPushButton* more = TeamUi::pill(QStringLiteral("Mostrar más (") + QString::number(body.rest) +
                                       (body.rest == 1 ? QStringLiteral(" carácter más)") : QStringLiteral(" caracteres más)")),
                                   color, QColor(Qt::transparent), _palette.border,
                                   [showMore = _context.showMoreText, id = _id] { showMore(id); }, 11);
  more->setObjectName(QStringLiteral("teamBubbleMore"));
  inside->addWidget(more, 0, Qt::AlignLeft);
}

QWidget* TeamMessageBubble::_header(QWidget* bubble, bool isIxa, bool mine, const QColor& headerColor) {
  auto* header = new QWidget(bubble);
  auto* line = new QHBoxLayout(header);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(6);
  // The name and role give way to the time: they are cut, the time is not.
  auto* name = new IxaElidedLabel(NameWithRole::joined(senderNameOf(*_message), JsonValues::text(*_message, {"sender_role"})));
  name->setTextFormat(Qt::PlainText);
  name->setFont(IxaTheme::font(11, 700));
  name->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(TeamUi::css(headerColor)));
  name->setMinimumWidth(60);
  line->addWidget(name, 1);
  QLabel* time = TeamUi::label(QStringLiteral("· ") + JsonValues::text(*_message, {"time", "created_at"}), headerColor, 11, 700);
  time->setObjectName(QStringLiteral("teamBubbleTime"));
  line->addWidget(time);
  if (_id > 0) {
    const std::optional<QString> my = Rules::reactionOf(reactionsOf(*_message), _context.myReactionKey);
    QPushButton* react = TeamUi::pill(my.value_or(QStringLiteral("😊")), mine ? QColor(Qt::white) : _palette.text,
                                      my ? QColor(0x10, 0xB9, 0x81, 40) : QColor(Qt::transparent),
                                      my ? kGreen : _palette.border, {}, 10.5);
    react->setObjectName(QStringLiteral("teamReactionChip"));
    connect(react, &QPushButton::clicked, this, [this] { _showReactionSheet(); });
    line->addWidget(react);
  }
  line->addWidget(TeamUi::pill(QStringLiteral("➕ Pendiente"), mine ? QColor(Qt::white) : _palette.muted,
                               QColor(Qt::transparent), _palette.border,
                               [this, createTask = _context.createTask] {
                                 const std::shared_ptr<const Json> kept = _message;
                                 createTask(*kept);
                               }, 10.5));
  const qint64 credits = JsonValues::integer(*_message, {"credits_used"}, 0);
  if (isIxa && credits > 0)
    line->addWidget(TeamUi::pill(QStringLiteral("-") + QString::number(credits) + QStringLiteral(" cr."),
                                 QColor(0xB4, 0x53, 0x09), QColor(0xFE, 0xF3, 0xC7), QColor(0xFE, 0xF3, 0xC7), {}, 10.5));
  return header;
}

// Returns null when there is neither a trace nor a recalled note, and the constructor then adds
// nothing. Otherwise the holder has no parent yet; the layout it is added to gives it one.
QWidget* TeamMessageBubble::_workTrace(const Json& payload, const QColor& personaColor) {
  const Json* trace = JsonValues::objectAt(payload, "work_trace");
  const Json* memoriesList = JsonValues::arrayAt(payload, "recalled_memories");
  const qsizetype notes = memoriesList ? TeamCatalogues::objectsOf(*memoriesList).size() : 0;
  if (!trace && notes == 0) return nullptr;
  // Stays empty without a trace, so the *trace reads behind !steps.isEmpty() below have an object
  // to read.
  const QList<Json> steps = trace && JsonValues::arrayAt(*trace, "steps") ? TeamCatalogues::objectsOf(*JsonValues::arrayAt(*trace, "steps"))
                                                                          : QList<Json>();
  const bool expanded = _answers.traceExpanded;
  auto* holder = new QWidget;
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* chips = new QWidget;
  auto* flow = new FlowLayout(chips, 6, 4);
  flow->setContentsMargins(0, 0, 0, 0);
  if (const Json* from = trace ? JsonValues::objectAt(*trace, "delegated_from") : nullptr) {
    const QString a = JsonValues::text(*from, {"from_title"}, QStringLiteral("Director")).remove(QStringLiteral("IXA · "));
    const QString b = JsonValues::text(*from, {"to_title"}, QStringLiteral("Especialista")).remove(QStringLiteral("IXA · "));
    flow->addWidget(TeamUi::pill(QStringLiteral("🤝 ") + a + QStringLiteral(" → ") + b, personaColor,
                                 QColor(Qt::transparent), personaColor, {}, 10));
  }
  if (notes > 0)
    flow->addWidget(TeamUi::pill(QStringLiteral("📌 Nota recordada (") + QString::number(notes) + QLatin1Char(')'),
                                 QColor(0xA8, 0x55, 0xF7), QColor(Qt::transparent), QColor(0xA8, 0x55, 0xF7), {}, 10));
  if (!steps.isEmpty()) {
    // step_count wins over the number of steps listed, so the chip may say 5 while 3 lines open
    // under it.
    const qint64 count = JsonValues::integer(*trace, {"step_count"}, steps.size());
    const QString label = QStringLiteral("⚡ Listo en ") + JsonValues::text(*trace, {"duration_label"}, QStringLiteral("0.4s")) +
                          QStringLiteral(" · ") + QString::number(count) +
                          (count == 1 ? QStringLiteral(" paso ") : QStringLiteral(" pasos ")) +
                          (expanded ? QStringLiteral("▴") : QStringLiteral("▾"));
    // Reports the id and changes nothing here: the list shows in a bubble built after
    // isTraceExpanded has come to answer true.
    flow->addWidget(TeamUi::pill(label, _palette.muted, QColor(Qt::transparent), _palette.border,
                                 [toggle = _context.toggleTrace, id = _id] { toggle(id); }, 10));
  }
  column->addWidget(chips);
  if (expanded && !steps.isEmpty()) {
    QFrame* box = TeamUi::box(_palette.base, _palette.border, 8);
    auto* list = new QVBoxLayout(box);
    list->setContentsMargins(8, 6, 8, 6);
    for (const Json& step : steps) {
      const QString status = JsonValues::text(step, {"status"}, QStringLiteral("done"));
      // A step without a status counts as done, and an unknown status falls through to the same
      // green.
      const QColor dot = status == QLatin1String("awaiting-approval") ? QColor(0xF5, 0x9E, 0x0B)
                         : status == QLatin1String("error")           ? QColor(0xEF, 0x44, 0x44)
                                                                      : kGreen;
      auto* line = new QHBoxLayout;
      line->addWidget(TeamUi::label(QStringLiteral("●"), dot, 9));
      line->addWidget(TeamUi::label(JsonValues::text(step, {"label"}), _palette.text, 11.5, 400, true), 1);
      list->addLayout(line);
    }
    column->addWidget(box);
  }
  return holder;
}

// Each emoji maps to an object keyed by who reacted, so contains() asks for a person and size()
// counts them. With the keys "ixa" and "7" under 👍 the chip reads "👍 IXA 2".
QWidget* TeamMessageBubble::_reactionRow(const Json& reactions, bool mine) {
  auto* holder = new QWidget;
  auto* flow = new FlowLayout(holder, 4, 4);
  flow->setContentsMargins(mine ? 0 : 4, 0, 0, 0);
  const std::string myKey = _context.myReactionKey.toStdString();
  for (const auto& [emoji, people] : reactions.items()) {
    const bool isMine = people.contains(myKey);
    const bool hasIxa = people.contains("ixa");
    const QString text = QString::fromStdString(emoji) + (hasIxa ? QStringLiteral(" IXA ") : QStringLiteral(" ")) +
                         QString::number(people.size());
    const QColor border = isMine ? kGreen : hasIxa ? QColor(0x6E, 0xE7, 0xB7) : _palette.border;
    // A copy, because the click comes after this loop has ended, when reactions and its keys may
    // be gone.
    const QString chosen = QString::fromStdString(emoji);
    // Chips of a message without such an id are still drawn, but a click on them does nothing.
    const bool tappable = _id >= 1;
    flow->addWidget(TeamUi::pill(text, isMine ? QColor(0x05, 0x96, 0x69) : _palette.text,
                                 isMine ? QColor(0x10, 0xB9, 0x81, 30) : _palette.panel, border,
                                 [this, toggle = _context.toggleReaction, chosen, tappable] {
                                   const std::shared_ptr<const Json> kept = _message;
                                   if (tappable) toggle(*kept, chosen);
                                 },
                                 10.5));
  }
  return holder;
}

// Opens the same sheet as a long press. The event isn't passed to the base class, so it stays
// accepted and goes no further up, even when no sheet opens.
void TeamMessageBubble::contextMenuEvent(QContextMenuEvent*) {
  if (_id >= 1) _showReactionSheet();
}

void TeamMessageBubble::_showReactionSheet() {
  // The handler holds copies of the callback and the message, so a choice made after a rebind
  // still goes to the message the sheet was opened for.
  TeamSheetParts::present(buildTeamReactionSheet(Rules::reactionOf(reactionsOf(*_message), _context.myReactionKey),
                                                 [toggle = _context.toggleReaction, kept = _message](const QString& emoji) {
                                                   toggle(*kept, emoji);
                                                 }),
                          this);
}
