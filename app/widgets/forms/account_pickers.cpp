/*
 * Builds the choices for picking a wallet or bank account. Each list comes from the card's
 * customer data when that has usable entries, otherwise from the profile accounts; sourceFor makes
 * that choice for all three kinds. The entries then become distinct labels in source order. The
 * current variants pass in the accounts of the profile service, while the others take them as an
 * argument.
 */
#include "widgets/forms/account_pickers.h"

#include "services/session/profile_service.h"

namespace {

// The two sources are never mixed: one object in the card's list is enough to leave the profile
// out. A null card, a missing list or one without objects falls back to the profile.
QList<Json> sourceFor(const InsightCardModel* card, const char* key, const QList<Json>& profileAccounts) {
  QList<Json> maps;
  if (card && card->customerData) {
    if (const Json* list = JsonValues::arrayAt(*card->customerData, key)) {
      for (const Json& entry : *list) {
        if (entry.is_object()) maps.append(entry);
      }
    }
  }
  return maps.isEmpty() ? profileAccounts : maps;
}

// Absent or null is nullopt; any other value is its trimmed text.
std::optional<QString> trimmed(const Json& entry, const char* key) {
  const std::optional<QString> text = JsonValues::optionalText(entry, {key});
  if (!text) return std::nullopt;
  return text->trimmed();
}

QStringList walletOptions(const QList<Json>& source) {
  QStringList labels;
  for (const Json& entry : source) {
    const QString holder = trimmed(entry, "holder").value_or(QString());
    const QString phone = trimmed(entry, "phone").value_or(QString());
    QString label;
    if (!holder.isEmpty() && !phone.isEmpty() && holder != phone) {
      label = holder + QString::fromUtf8(" · ") + phone;
    } else {
      // Falls through label, full_label and holder, but only past absent or null values; a blank
      // label stays blank and the entry is dropped below.
      label = trimmed(entry, "label").value_or(trimmed(entry, "full_label").value_or(holder));
    }
    if (!label.isEmpty() && !labels.contains(label)) labels.append(label);
  }
  return labels;
}

}  // namespace

namespace AccountPickers {

QStringList yapeOptions(const InsightCardModel* card, const QList<Json>& profileAccounts) {
  return walletOptions(sourceFor(card, "yape_accounts", profileAccounts));
}

QStringList plinOptions(const InsightCardModel* card, const QList<Json>& profileAccounts) {
  return walletOptions(sourceFor(card, "plin_accounts", profileAccounts));
}

QList<BankChoice> bankChoices(const InsightCardModel* card, const QList<Json>& profileAccounts) {
  QList<BankChoice> choices;
  QStringList labels;
  for (const Json& entry : sourceFor(card, "banks", profileAccounts)) {
    BankChoice choice;
    choice.bank = trimmed(entry, "bank").value_or(QStringLiteral("Banco"));
    choice.holder = trimmed(entry, "holder").value_or(QString());
    // The cci stands in only when the account is absent or null.
    choice.account = trimmed(entry, "account").value_or(trimmed(entry, "cci").value_or(QString()));
    QStringList parts{choice.bank};
    if (!choice.holder.isEmpty()) parts.append(choice.holder);
    if (!choice.account.isEmpty() && choice.account != choice.holder) parts.append(choice.account);
    choice.label = parts.join(QString::fromUtf8(" · "));
    // Choices are told apart by label alone, such as "Banco · Ana · 123", and the first entry with
    // a given label wins.
    if (choice.label.isEmpty() || labels.contains(choice.label)) continue;
    labels.append(choice.label);
    choices.append(choice);
  }
  return choices;
}

QStringList currentYapeOptions(const InsightCardModel* card) {
  return yapeOptions(card, ProfileService::instance().currentYapeAccounts());
}

QStringList currentPlinOptions(const InsightCardModel* card) {
  return plinOptions(card, ProfileService::instance().currentPlinAccounts());
}

QList<BankChoice> currentBankChoices(const InsightCardModel* card) {
  return bankChoices(card, ProfileService::instance().currentBankAccounts());
}

}  // namespace AccountPickers
