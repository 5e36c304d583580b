// Random sequences of what changes who the customer of the sale is (typing, replies, a preview, a
// receipt, a fresh voucher, "Modificar Datos", the form's back action, a payer typed), checked after
// every step against a model: the e-mail, document and tick that the forms show and send belong to
// the current customer, or are empty; a pre-sale is changed only by its own "Modificar Datos".
#include "widgets/forms/payment_record.h"
#include "widgets/forms/sale_preview.h"
#include "widgets/forms/sale_voucher.h"
#include "widgets/panel/card_synchronisation.h"
#include "widgets/panel/customer_on_form.h"
#include "widgets/panel/dynamic_environment_cards_state.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>
#include <rapidcheck/state.h>

#include <array>
#include <memory>
#include <optional>

namespace {

struct Person {
  const char* name;
  // Empty for a customer without a document.
  const char* document;
  const char* email;
};

const std::array<Person, 4> kPeople{{
    {"Juan Perez Quispe", "45678912", "jperez@correo.pe"},
    {"Ferretería Ñandú S.A.C.", "20601234567", "compras@nandu.pe"},
    {"Ana Soto", "41275368", "ana.soto@mail.pe"},
    {"Rosa Díaz", "", "rosa@diaz.pe"},
}};

QString nameOf(int who) { return QString::fromUtf8(kPeople[who].name); }
QString documentOf(int who) { return QString::fromUtf8(kPeople[who].document); }
QString emailOf(int who) { return QString::fromUtf8(kPeople[who].email); }

enum class Shown { other, preview, receipt };

struct Model {
  // The customer the sale is for; none for the generic customer.
  std::optional<int> current{};
  // Which of the current customer's name and document the forms hold.
  bool nameHeld = false;
  bool documentHeld = false;
  Shown shown = Shown::other;
  std::optional<int> previewOf{};
  bool modifying = false;
  // The voucher form holds the shown pre-sale: from its arrival or "Modificar Datos" to a fresh voucher.
  bool formHoldsPreview = false;
  // Who the payment form names; it follows the sale's customer until a payer is typed.
  std::optional<int> payer{};
  // The customer of the receipt shown, when one is.
  std::optional<int> receiptOf{};
};

struct Panel {
  DynamicEnvironmentCardsState state;
  InsightCardModel card;
  int replies = 0;
  // The shown preview's confirm as it arrived.
  QString arrivedConfirm{};

  void take(const char* key, Json data) {
    card = InsightCardModel();
    card.id = QStringLiteral("reply_") + QString::number(++replies);
    if (std::string(key) == "voucher") {
      card.voucherData = std::move(data);
    } else {
      card.customerData = std::move(data);
    }
    CardSynchronisation::apply(state, {&card, nullptr, {}, true});
  }
};

using Step = rc::state::Command<Model, Panel>;

void hold(Model& m, std::optional<int> who, bool name, bool document) {
  m.current = who;
  m.payer = who;
  m.nameHeld = who && name;
  m.documentHeld = who && document && !documentOf(*who).isEmpty();
}

bool mentionsAnyoneBut(const QString& text, std::optional<int> who) {
  for (int i = 0; i < int(kPeople.size()); ++i) {
    if (who == i) continue;
    if (text.contains(emailOf(i))) return true;
    if (!documentOf(i).isEmpty() && text.contains(documentOf(i))) return true;
  }
  return false;
}

// The user types a customer's name, or document, over the voucher's customer input. While a
// preview is shown unchanged that form is the hub's, which starts a fresh sale first.
struct TypeCustomer : Step {
  int who = *rc::gen::inRange(0, 4);
  bool byDocument = *rc::gen::arbitrary<bool>();
  void checkPreconditions(const Model& m) const override {
    RC_PRE(!(m.shown == Shown::preview && !m.modifying && m.formHoldsPreview));
  }
  void apply(Model& m) const override {
    const bool document = byDocument && !documentOf(who).isEmpty();
    hold(m, who, !document, document);
  }
  void run(const Model&, Panel& p) const override {
    const bool document = byDocument && !documentOf(who).isEmpty();
    p.state.customer.label = document ? documentOf(who) : nameOf(who);
    SaleVoucher::customerEdited(p.state);
  }
  void show(std::ostream& os) const override { os << "type " << kPeople[who].name << (byDocument ? " by document" : ""); }
};

// A payer typed over the payment form's customer input: the sale and its pre-sale stay as they are.
struct TypePayer : Step {
  int who = *rc::gen::inRange(0, 4);
  void apply(Model& m) const override { m.payer = who; }
  void run(const Model&, Panel& p) const override { p.state.paymentCustomerCtrl = nameOf(who); }
  void show(std::ostream& os) const override { os << "payer " << kPeople[who].name; }
};

// A voucher opened afresh from the hub (its chip, tab or preset).
struct FreshVoucher : Step {
  void apply(Model& m) const override {
    if (m.formHoldsPreview) hold(m, std::nullopt, false, false);
    m.formHoldsPreview = false;
    m.modifying = false;
  }
  void run(const Model&, Panel& p) const override { SaleVoucher::startFresh(p.state); }
  void show(std::ostream& os) const override { os << "fresh voucher"; }
};

// The user types the current customer's address.
struct TypeEmail : Step {
  void checkPreconditions(const Model& m) const override { RC_PRE(m.current.has_value()); }
  void apply(Model&) const override {}
  void run(const Model& m, Panel& p) const override {
    p.state.customer.email = emailOf(*m.current);
    SaleVoucher::emailEdited(p.state);
  }
  void show(std::ostream& os) const override { os << "type the e-mail"; }
};

struct Verified : Step {
  int who = *rc::gen::inRange(0, 4);
  bool withEmail = *rc::gen::arbitrary<bool>();
  void apply(Model& m) const override {
    hold(m, who, true, true);
    m.shown = Shown::other;
    m.formHoldsPreview = false;
  }
  void run(const Model&, Panel& p) const override {
    Json data = {{"status", "ok"}, {"name", nameOf(who).toStdString()}, {"document", documentOf(who).toStdString()}};
    if (withEmail) data["email"] = emailOf(who).toStdString();
    p.take("customer", std::move(data));
  }
  void show(std::ostream& os) const override { os << "verified " << kPeople[who].name << (withEmail ? " with e-mail" : ""); }
};

struct NotFound : Step {
  int who = *rc::gen::inRange(0, 4);
  bool byDocument = *rc::gen::arbitrary<bool>();
  void apply(Model& m) const override {
    const bool document = byDocument && !documentOf(who).isEmpty();
    // Only the very customer the forms hold stays: asked by the part of him they hold.
    const bool kept = m.current == who && (document ? m.documentHeld : m.nameHeld);
    // With nobody held, a document found nowhere names nobody to drop: the payer stays too.
    if (!kept && (m.current || !document)) hold(m, std::nullopt, false, false);
    m.shown = Shown::other;
    m.formHoldsPreview = false;
  }
  void run(const Model&, Panel& p) const override {
    const bool document = byDocument && !documentOf(who).isEmpty();
    p.take("customer", {{"status", "not_found"}, {"query", (document ? documentOf(who) : nameOf(who)).toStdString()}});
  }
  void show(std::ostream& os) const override { os << "not found " << kPeople[who].name << (byDocument ? " by document" : ""); }
};

struct Preview : Step {
  int who = *rc::gen::inRange(0, 4);
  bool withEmail = *rc::gen::arbitrary<bool>();
  void apply(Model& m) const override {
    hold(m, who, true, true);
    m.shown = Shown::preview;
    m.previewOf = who;
    m.modifying = false;
    m.formHoldsPreview = true;
  }
  void run(const Model&, Panel& p) const override {
    Json data = {{"status", "preview"},
                 {"sale_prev_id", 57},
                 {"name", nameOf(who).toStdString()},
                 {"total", 6.0},
                 {"items", Json::array({{{"name", "Pan"}, {"quantity", 2.5}, {"price", 2.398}},
                                        {{"name", "Leche"}, {"quantity", 3}, {"price", 1.0}}})}};
    if (!documentOf(who).isEmpty()) data["document"] = documentOf(who).toStdString();
    if (withEmail) data["customer_email"] = emailOf(who).toStdString();
    p.take("customer", std::move(data));
    p.arrivedConfirm = SalePreview::confirmCommand(
        SalePreviewDocument::read(*p.card.customerData, p.state.salePrevId, QStringLiteral("Centro")), p.state);
  }
  void show(std::ostream& os) const override { os << "preview for " << kPeople[who].name << (withEmail ? " with e-mail" : ""); }
};

// The receipt keeps its customer; the sale it closed is over and the next starts with nobody.
struct Receipt : Step {
  int who = *rc::gen::inRange(0, 4);
  bool withEmail = *rc::gen::arbitrary<bool>();
  void apply(Model& m) const override {
    hold(m, std::nullopt, false, false);
    m.shown = Shown::receipt;
    m.receiptOf = who;
    m.formHoldsPreview = false;
  }
  void run(const Model&, Panel& p) const override {
    Json data = {{"sale_id", 231}, {"customer_name", nameOf(who).toUpper().toStdString()}};
    if (!documentOf(who).isEmpty()) data["customer_doc"] = documentOf(who).toStdString();
    if (withEmail) data["customer_email"] = emailOf(who).toStdString();
    p.take("voucher", std::move(data));
  }
  void show(std::ostream& os) const override { os << "receipt for " << kPeople[who].name << (withEmail ? " with e-mail" : ""); }
};

// "Modificar Datos" on the preview: its form holds the pre-sale and its own customer again.
struct Modify : Step {
  void checkPreconditions(const Model& m) const override { RC_PRE(m.shown == Shown::preview && !m.modifying); }
  void apply(Model& m) const override {
    m.modifying = true;
    m.formHoldsPreview = true;
    hold(m, m.previewOf, true, true);
  }
  void run(const Model&, Panel& p) const override { CardSynchronisation::modifyPreview(p.state, *p.card.customerData); }
  void show(std::ostream& os) const override { os << "modify"; }
};

// "Volver" on the voucher form standing in for the preview.
struct Back : Step {
  void checkPreconditions(const Model& m) const override { RC_PRE(m.shown == Shown::preview && m.modifying); }
  void apply(Model& m) const override {
    m.modifying = false;
    if (m.current != m.previewOf) hold(m, m.previewOf, true, true);
  }
  void run(const Model&, Panel& p) const override { CustomerOnForm::backToPreview(p.state); }
  void show(std::ostream& os) const override { os << "back"; }
};

void expectBelongsToTheCurrentCustomer(const Model& m, Panel& p) {
  const DynamicEnvironmentCardsState& s = p.state;
  const QString email = s.customer.email.trimmed();
  RC_ASSERT(email.isEmpty() || (m.current && email == emailOf(*m.current)));
  RC_ASSERT(!s.customer.sendEmail || !email.isEmpty());
  const QString customer = s.customer.label;
  RC_ASSERT(!mentionsAnyoneBut(customer, m.current));
  if (m.current) {
    RC_ASSERT(!m.nameHeld || customer.contains(nameOf(*m.current), Qt::CaseInsensitive));
    RC_ASSERT(!m.documentHeld || customer.contains(documentOf(*m.current)));
  } else {
    RC_ASSERT(customer.trimmed().isEmpty());
  }

  const QString voucher = SaleVoucher::previewCommand(s, SaleVoucher::accounts({}, {}, {}));
  RC_ASSERT(!mentionsAnyoneBut(voucher, m.current));
  // Only the pre-sale's own form updates it, with every line it has; any other sale is a new one.
  RC_ASSERT(voucher.contains(QStringLiteral("sale_prev_id=57")) == m.formHoldsPreview);
  RC_ASSERT(voucher.contains(QStringLiteral("Leche")) == m.formHoldsPreview);
  DynamicEnvironmentCardsState paying;
  paying.paymentCustomerCtrl = s.paymentCustomerCtrl;
  paying.paymentFormMethod = QStringLiteral("Efectivo");
  const QString payment = PaymentRecord::command(paying, {}).command.value_or(QString());
  RC_ASSERT(!mentionsAnyoneBut(payment, m.payer));
  RC_ASSERT(payment.isEmpty() == !m.payer.has_value());

  // The receipt on screen is e-mailed to its own customer, never to the sale being prepared's.
  if (m.shown == Shown::receipt) {
    const QString address = s.receiptEmail.trimmed();
    RC_ASSERT(address.isEmpty() || address == emailOf(*m.receiptOf));
  }

  // Nothing but "Modificar Datos" turns the preview into its form; the preview confirms what it
  // arrived with, whatever the forms did meanwhile.
  RC_ASSERT(s.modifyingPreview == (m.shown == Shown::preview && m.modifying));
  if (m.shown == Shown::preview && !m.modifying) {
    const Json& data = *p.card.customerData;
    const SalePreviewDocument document = SalePreviewDocument::read(data, s.salePrevId, QStringLiteral("Centro"));
    RC_ASSERT(SalePreview::confirmCommand(document, s) == p.arrivedConfirm);
    RC_ASSERT(!mentionsAnyoneBut(p.arrivedConfirm, m.previewOf));
  }
}

}  // namespace

RC_GTEST_PROP(SaleCustomerModel, EveryFieldShownOrSentBelongsToTheCurrentCustomer, ()) {
  // Each case walks several independent sequences: a few thousand over the suite's run.
  for (int walk = 0; walk < 25; ++walk) {
    const auto steps = *rc::state::gen::commands(
        Model{}, rc::state::gen::execOneOfWithArgs<TypeCustomer, TypePayer, TypeEmail, Verified, NotFound, Preview,
                                                   Receipt, FreshVoucher, Modify, Back>());
    Model model;
    Panel panel;
    for (const auto& step : steps) {
      step->run(model, panel);
      step->apply(model);
      expectBelongsToTheCurrentCustomer(model, panel);
    }
  }
}
