/*
 * Decides the order of the question catalogue and what each chip shows, with no state but a
 * constant rule table. sorted() turns each item into a topic key for the caller's score function.
 * The other functions expect the list it returns, so that chips follow the same order and the
 * marked entries are the best scored.
 */
#include "widgets/export/predefined_catalog_model.h"

#include <algorithm>

namespace PredefinedCatalogModel {
namespace {

// One matching word from either list is enough. Words must be lower case, as they are compared
// with lowered text.
struct KeyRule {
  QStringList idWords;
  QStringList categoryWords;
  const char* key;
};

}  // namespace

QString allChip() { return QStringLiteral("Todas"); }
QString audioChip() { return QStringLiteral("Por Audio"); }

QString _mapCategoryToKey(const QString& category, const QString& id) {
  // In order: a category that names two topics takes the earlier one.
  static const QList<KeyRule> rules = {
      {{QStringLiteral("plin")}, {QStringLiteral("plin")}, "plin"},
      {{QStringLiteral("yape")}, {QStringLiteral("yape")}, "yape"},
      {{QStringLiteral("metodo")}, {QStringLiteral("métodos"), QStringLiteral("metodos")}, "metodos_pago"},
      {{QStringLiteral("caja")}, {QStringLiteral("caja")}, "caja"},
      {{QStringLiteral("venta")}, {QStringLiteral("venta")}, "ventas"},
      {{QStringLiteral("prod")}, {QStringLiteral("producto")}, "productos_top"},
      {{QStringLiteral("client")}, {QStringLiteral("cliente")}, "clientes_top"},
      {{QStringLiteral("receiv"), QStringLiteral("debt")}, {QStringLiteral("cobrar"), QStringLiteral("deud")}, "receivables"},
      {{QStringLiteral("stock")}, {QStringLiteral("stock"), QStringLiteral("invent")}, "stock"},
      {{QStringLiteral("egreso")}, {QStringLiteral("gasto")}, "egresos"},
      {{QStringLiteral("rentab")}, {QStringLiteral("utilidad")}, "rentabilidad"},
  };
  const QString lowerCategory = category.toLower();
  const QString lowerId = id.toLower();
  // Id words count anywhere in the id, even in the middle of a word.
  const auto containsAny = [](const QString& text, const QStringList& words) {
    return std::any_of(words.begin(), words.end(), [&text](const QString& word) { return text.contains(word); });
  };
  // Category words count at the start of a word, so "inventario" is not about sales.
  const auto startsAnyWord = [](const QString& text, const QStringList& words) {
    return std::any_of(words.begin(), words.end(), [&text](const QString& word) {
      // Goes through the later occurrences too: in "inventario y ventas" the "venta" at 2 follows
      // a letter and is passed over, but the one at 13 follows a space and counts.
      for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
        if (at == 0 || !text[at - 1].isLetter()) return true;
      }
      return false;
    });
  };
  for (const KeyRule& rule : rules) {
    // Id and category are tested rule by rule, so an earlier rule's category beats a later rule's
    // id: id "stock_1" with category "Ventas" gives "ventas".
    if (containsAny(lowerId, rule.idWords) || startsAnyWord(lowerCategory, rule.categoryWords)) {
      return QString::fromLatin1(rule.key);
    }
  }
  // An item no rule matches is scored as sales.
  return QStringLiteral("ventas");
}

QList<PredefinedQuestionItem> sorted(const QList<PredefinedQuestionItem>& catalogue,
                                     const std::function<qint64(const QString& key)>& score) {
  QList<QPair<qint64, PredefinedQuestionItem>> scored;
  for (const PredefinedQuestionItem& item : catalogue) scored.append({score(_mapCategoryToKey(item.category, item.id)), item});
  // Highest score first, and stable, so ties keep catalogue order: scores 5, 9, 5 come out as the
  // 9, then the first 5, then the second.
  std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  QList<PredefinedQuestionItem> result;
  for (const auto& entry : scored) result.append(entry.second);
  return result;
}

// Categories follow in order of first appearance, without repeats: items of A, B, A add A and B
// after the two fixed chips.
QStringList chipLabels(const QList<PredefinedQuestionItem>& sortedCatalogue) {
  QStringList chips{allChip(), audioChip()};
  for (const PredefinedQuestionItem& item : sortedCatalogue) {
    if (!chips.mid(2).contains(item.category)) chips.append(item.category);
  }
  return chips;
}

bool showsFrequentQuestions(const QString& chip) { return chip == allChip() || chip == audioChip(); }

// A category must equal the chip exactly, including case; an unknown chip gives an empty list.
QList<PredefinedQuestionItem> entriesFor(const QString& chip, const QList<PredefinedQuestionItem>& sortedCatalogue) {
  if (chip == allChip()) return sortedCatalogue;
  QList<PredefinedQuestionItem> shown;
  if (chip == audioChip()) return shown;
  for (const PredefinedQuestionItem& item : sortedCatalogue) {
    if (item.category == chip) shown.append(item);
  }
  return shown;
}

// Positions count from 0, so 0, 1 and 2 are marked.
bool isMarked(const QString& chip, int position) { return chip == allChip() && position < 3; }

}  // namespace PredefinedCatalogModel
