/*
 * Turns an outbox item whose outcome is unknown, and what a look-up saw of it, into one Spanish
 * sentence. The item's kind, or the effect of a live change, selects a set of phrases; the look-up
 * result then selects which finding goes between the opening and the advice. The line and the
 * reply share this path and differ in the opening and in the reply's JSON wrapping. Nothing is
 * sent or looked up here, and no state is kept.
 */
#include "services/team/team_unsure_words.h"

namespace TeamUnsureWords {
namespace {

using Kind = TeamOutboxItem::Kind;

// How one kind of work is told: what a look-up that did not find it says, what one that found
// its record unchanged says, and where to check before doing it again.
struct Words {
  QString head;
  // Left empty, like `asBefore`, when that finding says nothing useful for the kind of work; told
  // then uses its neutral sentence.
  QString missing;
  QString asBefore;
  QString again;
};

// The item's kind decides first. Only a Change goes on past the switch, to be told by its effect.
Words wordsOf(const TeamOutboxItem& item) {
  const QString tasks = QStringLiteral("la lista de Pendientes");
  const QString notes = QStringLiteral("la lista de Notas");
  const Words run{QStringLiteral("No sé si se ejecutó"),
                  QStringLiteral("aún no encuentro su mensaje en el chat del grupo, pero pudo ejecutarse después o sin "
                                 "dejarlo en el chat."),
                  {},
                  QStringLiteral("No la ejecuté de nuevo; revisa el chat del grupo antes de ejecutarla otra vez.")};
  // These kinds share one opening, which reply recognises by its exact text. Change it in both
  // places, or the reply will keep the line's opening.
  const auto arrived = [](const QString& missing, const QString& asBefore, const QString& again) {
    return Words{QStringLiteral("No sé si llegó"), missing, asBefore, again};
  };
  switch (item.kind) {
    case Kind::Message:
      // A routine's run kept aside stands in the chat as its message.
      if (item.record.contains("routine_id")) return run;
      if (item.liveOnly)
        return arrived(QStringLiteral("aún no encuentro tu mensaje en el chat del grupo, pero pudo llegar después."), {},
                       QStringLiteral("No la envié de nuevo; revisa en el chat del grupo lo que respondió IXA antes de "
                                      "enviarla otra vez."));
      return arrived(QStringLiteral("aún no lo encuentro en el chat del grupo, pero pudo llegar después."), {},
                     QStringLiteral("No lo envié de nuevo; revisa el chat del grupo antes de enviarlo otra vez."));
    case Kind::Task:
      return arrived(QStringLiteral("aún no lo encuentro en %1, pero pudo llegar después.").arg(tasks), {},
                     QStringLiteral("No lo envié de nuevo; revisa %1 antes de anotarlo otra vez.").arg(tasks));
    case Kind::Note:
      return arrived(QStringLiteral("aún no la encuentro en %1, pero pudo llegar después.").arg(notes), {},
                     QStringLiteral("No la envié de nuevo; revisa %1 antes de guardarla otra vez.").arg(notes));
    case Kind::TaskStatus:
      // One kind covers both status changes and deletions of tasks, so deletes() has to be asked
      // before the wording is chosen. Neither has words for a missing record.
      if (item.deletes())
        return arrived({}, QStringLiteral("el pendiente sigue en el servidor, pero pudo borrarse después."),
                       QStringLiteral("No lo borré de nuevo; revisa %1 antes de borrarlo otra vez.").arg(tasks));
      return arrived({}, QStringLiteral("el pendiente sigue como estaba en el servidor, pero pudo cambiar después."),
                     QStringLiteral("No lo cambié de nuevo; revisa %1 antes de cambiarlo otra vez.").arg(tasks));
    case Kind::NoteDeletion:
      return arrived({}, QStringLiteral("la nota sigue en el servidor, pero pudo borrarse después."),
                     QStringLiteral("No la borré de nuevo; revisa %1 antes de borrarla otra vez.").arg(notes));
    case Kind::Change:
      break;
  }
  // An item without its live part is given a default effect, so the tests below need no null
  // check.
  const TeamChangeEffect effect = item.live ? item.live->effect : TeamChangeEffect{};
  if (effect.kind == TeamChangeEffect::Kind::Message) return run;
  // Takes two places because where the look-up searched and where the user should check can
  // differ, as they do for groups and routines.
  const auto change = [](const QString& where, const QString& check) {
    return Words{QStringLiteral("No sé si se realizó"),
                 QStringLiteral("aún no lo veo en %1, pero pudo llegar después.").arg(where), {},
                 QStringLiteral("No lo envié de nuevo; revisa %1 antes de repetirlo.").arg(check)};
  };
  if (effect.list == QStringLiteral("groups"))
    return change(QStringLiteral("los grupos del servidor"), QStringLiteral("los grupos y sus accesos"));
  if (effect.list == QStringLiteral("routines"))
    return change(QStringLiteral("las rutinas del servidor"), QStringLiteral("las rutinas del grupo"));
  // A reaction, a cleared chat or a preview's voucher: the group's chat shows it.
  return change(QStringLiteral("el chat del grupo"), QStringLiteral("el chat del grupo"));
}

// Starts from the neutral finding and replaces it only when there are words for what was seen. A
// note deletion seen as AsBefore says the note is still on the server; seen as Missing it keeps
// the neutral sentence, as its `missing` is empty. Unclear keeps it for every kind.
QString told(const Words& words, const QString& head, Seen seen) {
  QString found = QStringLiteral("lo que muestra el servidor no dice si se hizo.");
  if (seen == Seen::Unread) found = QStringLiteral("no pude comprobarlo con el servidor.");
  if (seen == Seen::Missing && !words.missing.isEmpty()) found = words.missing;
  if (seen == Seen::AsBefore && !words.asBefore.isEmpty()) found = words.asBefore;
  return head + QStringLiteral(": ") + found + QLatin1Char(' ') + words.again;
}

}  // namespace

QString line(const TeamOutboxItem& item, Seen seen) {
  const Words words = wordsOf(item);
  return told(words, words.head, seen);
}

// `ok` is false together with `uncertain` true, which tells this apart from a plain failure: the
// work may have been done.
Json reply(const TeamOutboxItem& item, Seen seen) {
  const Words words = wordsOf(item);
  // The press is told whether it was done; a run, whether it ran.
  const QString head = words.head == QStringLiteral("No sé si llegó") ? QStringLiteral("No sé si se realizó") : words.head;
  return {{"ok", false}, {"uncertain", true}, {"message", told(words, head, seen).toStdString()}};
}

}  // namespace TeamUnsureWords
