/*
 * Puts the last data card on the user's Desktop as an Excel file and tells the user about it in
 * text and speech. One helper detects the request and another cuts it out of the question, so that
 * the remaining question can be answered by itself. The export runs in two ways: at once, as its
 * own chat message, or added to an answer already made. Both go through the same helper, which
 * writes the file and then charges one credit if the session is still the one that asked. Both
 * also tell apart a file on the Desktop, a file in a fallback folder and a failure.
 */
#include "core/ecma_pattern.h"
#include "core/running_system.h"
#include "services/export/desktop_drop_service.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/assistant/ixa_agent_service_text.h"
#include "services/session/profile_service.h"
#include "services/session/session_epoch.h"


namespace {

const QString kExportCreditLabel = QStringLiteral("Acción intermedia: Excel en Escritorio (-1 cr.)");


// What the user is told when the file could not be written.
QString failedExportText(const ExportResult& result) {
  return QStringLiteral("⚠️ **No pude dejar el Excel en tu Escritorio**: ") + result.message;
}

// A file that could not go to the Desktop names the folder it really is in.
QString fallbackPlaceText(const ExportResult& result) {
  // Meant for results that have a fallback folder; without one the folder name would print empty.
  return QStringLiteral("No encontré tu Escritorio, así que dejé el archivo **") + result.fileName +
         QStringLiteral("** en la carpeta **") + result.fallbackFolder.value_or(QString()) + QStringLiteral("**.");
}

// Starts with a space because it is appended directly to a finished spoken sentence.
const QString kFallbackSpoken = QStringLiteral(" No encontré tu Escritorio, así que lo dejé en otra carpeta de tu computadora.");

}  // namespace

// Needs a place and also a file or delivery word: "mandalo a mi pc" passes, "cuanto vendi en mi
// pc" does not. The text must already be cleaned, since the keywords carry no accents.
bool IxaAgentService::_hasDesktopExcelIntent(const QString& cleaned) {
  return IxaAgentText::containsAny(cleaned, {"escritorio", "desktop", "en mi pc", "a mi pc", "en mi computadora", "a mi computadora"}) &&
         IxaAgentText::containsAny(cleaned, {"excel", "xlsx", "este en", "dejalo", "dejarlo", "deja ", "mandalo", "mandar", "envialo",
                               "enviar", "pasalo", "ponlo", "descarga", "guarda", "quiero"});
}

// Cuts the delivery request and returns the remaining question in cleaned form. "¿Cuánto vendí
// hoy? y déjalo en mi escritorio en excel" gives "cuanto vendi hoy"; a message that is just the
// request comes back empty.
QString IxaAgentService::_stripDesktopExcelClause(const QString& question) {
  // Order matters: the full sentences go first, because the bare place pattern would take "en mi
  // escritorio" and leave "y dejalo" stranded. The last two patterns tidy up, dropping leading
  // connectors and a lone verb with nothing after it.
  static const QRegularExpression clauses[] = {
      EcmaPattern::compile(QStringLiteral(
          "\\b(y\\s+)?(quiero|quisiera|deseo|puedes|podrias)\\s+que\\s+(este|aparezca|se\\s+guarde|lo\\s+dejes|"
          "lo\\s+pongas|lo\\s+envies|lo\\s+mandes)\\s+(en\\s+excel\\s+)?(en|a)\\s+(mi|el)\\s+"
          "(escritorio|desktop|pc|computadora)\\b")),
      EcmaPattern::compile(QStringLiteral(
          "\\b(y\\s+)?(dejalo|dejarlo|mandalo|envialo|pasalo|ponlo|guardalo|descargalo)\\s+(en\\s+excel\\s+)?(en|a)\\s+"
          "(mi|el)\\s+(escritorio|desktop|pc|computadora)(\\s+en\\s+excel)?\\b")),
      EcmaPattern::compile(QStringLiteral(
          "\\b(en\\s+excel\\s+)?(en|a)\\s+(mi|el)\\s+(escritorio|desktop|pc|computadora)(\\s+en\\s+excel)?\\b")),
      EcmaPattern::compile(QStringLiteral("\\b(en\\s+excel|archivo\\s+excel|formato\\s+excel)\\b")),
      EcmaPattern::compile(QStringLiteral("^(y\\s+|por\\s+favor\\s+|ixa\\s+|oye\\s+|ahora\\s+|tambien\\s+)+")),
      EcmaPattern::compile(QStringLiteral(
          "^(quiero|quisiera|deseo|mandalo|envialo|dejalo|pasalo|ponlo|guardalo|que\\s+este|lo\\s+quiero)\\s*$")),
  };
  static const QRegularExpression blanks = EcmaPattern::compile(QStringLiteral("\\s+"));
  QString rest = _clean(question);
  for (const QRegularExpression& clause : clauses) {
    rest.replace(clause, QStringLiteral(" "));
    // Collapsed and trimmed after every clause because the last patterns are anchored to the start
    // and end of the text, where a leftover space would stop a match.
    rest = rest.replace(blanks, QStringLiteral(" ")).trimmed();
  }
  return rest;
}

// Requires lastDataCard to hold a value, as it is dereferenced unchecked. The session is the epoch
// the question belongs to and is compared again after the file is written, since the user may have
// signed out during the wait.
QCoro::Task<ExportResult> IxaAgentService::_exportLastDataCard(quint64 session) {
  const UserProfile profile = ProfileService::instance().profile();
  const ExportResult result = co_await DesktopDropService::instance().sendCardToDesktop(
      profile.currentEstablishment, *lastDataCard, profile.company.name);
  // A file written for a session that ended meanwhile charges nobody signed in now.
  if (result.success && SessionEpoch::current() == session)
    co_await ProfileService::instance().consumeCredits(1, kExportCreditLabel);
  co_return result;
}

QCoro::Task<ChatMessage> IxaAgentService::_exportDataCardAtOnce(QString question, bool isVoice, quint64 session) {
  // Copied before the wait so that the message shows and names the card that was exported, even if
  // lastDataCard is replaced meanwhile. The caller must make sure a card is held.
  const InsightCardModel card = *lastDataCard;
  const QString establishment = ProfileService::instance().profile().currentEstablishment;
  const ExportResult result = co_await _exportLastDataCard(session);

  ChatMessage message;
  message.id = ChatMessage::freshId();
  message.sender = MessageSender::ixa;
  message.isVoice = isVoice;
  message.cards = {card};
  // The fallback folder is tested before plain success, because such a result is also successful
  // and would otherwise be announced as being on the Desktop.
  if (result.success && result.fallbackFolder) {
    message.text = QStringLiteral("✅ **Excel guardado en tu PC** (**") + card.title + QStringLiteral("**): ") +
                   fallbackPlaceText(result) + QStringLiteral("\n\n• ⚡ **Créditos IA**: Acción intermedia (-1 crédito)");
    message.spokenText = QStringLiteral("¡Listo! Guardé el archivo Excel de ") + card.title + u'.' + kFallbackSpoken;
  } else if (result.success) {
    const QString& fileName = result.fileName;
    message.text = QStringLiteral("✅ **Excel enviado a tu Escritorio**: He dejado el archivo **") + fileName +
                   QStringLiteral("** (**") + card.title +
                   QStringLiteral("**) directamente en el **Escritorio** de tu PC ") + RunningSystem::name() +
                   QStringLiteral(".\n\n• 📂 **Archivo**: ") +
                   fileName + QStringLiteral("\n• 🖥️ **Destino**: Escritorio de tu PC (") + establishment +
                   QStringLiteral(")\n• ⚡ **Créditos IA**: Acción intermedia (-1 crédito)");
    message.spokenText = QStringLiteral("¡Listo! He dejado el archivo Excel de ") + card.title +
                         QStringLiteral(" directamente en el Escritorio de tu computadora.");
  } else {
    // No credit is mentioned here, since the charge is made only for a successful export.
    message.text = failedExportText(result);
    message.spokenText = QStringLiteral("No pude dejar el archivo Excel de ") + card.title +
                         QStringLiteral(" en el Escritorio de tu computadora.");
  }
  // Recorded after all three outcomes, so a failed export also becomes part of the conversation
  // history.
  _appendHistoryTurn(question, message.text);
  co_return message;
}

// Takes the finished answer by value and returns it with a note about the export. The original
// text is kept in every case, so a failed export does not cost the user the answer.
QCoro::Task<ChatMessage> IxaAgentService::_withDesktopExport(ChatMessage answer, quint64 session) {
  // A question whose session ended got the signed-out reply; the card still held is not written for it.
  if (!lastDataCard || SessionEpoch::current() != session) co_return answer;
  const ExportResult result = co_await _exportLastDataCard(session);
  // Read before the text grows: an answer without its own spoken form falls back to its text, and
  // taking it later would also voice the written export note.
  const QString spoken = answer.spokenText.value_or(answer.text);
  if (result.success && result.fallbackFolder) {
    answer.text += QStringLiteral("\n\n🖥️ **Excel en tu PC (-1 cr.)**: ") + fallbackPlaceText(result);
    answer.spokenText = spoken + kFallbackSpoken;
  } else if (result.success) {
    answer.text += QStringLiteral("\n\n🖥️ **Excel en tu Escritorio (-1 cr.)**: También he dejado el archivo **") +
                   result.fileName + QStringLiteral("** directamente en el **Escritorio** de tu PC ") + RunningSystem::name() + u'.';
    answer.spokenText = spoken + QStringLiteral(" Además, ya dejé el Excel en el Escritorio de tu computadora.");
  } else {
    answer.text += QStringLiteral("\n\n") + failedExportText(result);
    answer.spokenText = spoken + QStringLiteral(" No pude dejar el Excel en el Escritorio de tu computadora.");
  }
  co_return answer;
}
