// Random sequences of what changes who the customer of the sale is (typing, replies, a preview, a
// receipt, the form's back action, the payment form), checked after every step against a model:
// the e-mail, document and tick that the forms show and send belong to the current customer, or
// are empty.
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
  // The customer of the receipt shown, when one is.
  std::optional<int> receiptOf{};
};

struct Panel {
  DynamicEnvironmentCardsState state;
  InsightCardModel card;
  int replies = 0;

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

// The user types a customer's name, or document, over the voucher's customer input.
struct TypeCustomer : Step {
  int who = *rc::gen::inRange(0, 4);
  bool byDocument = *rc::gen::arbitrary<bool>();
  void apply(Model& m) const override {
    const bool document = byDocument && !documentOf(who).isEmpty();
    hold(m, who, !document, document);
    if (m.shown == Shown::preview && m.previewOf != who) m.modifying = true;
  }
  void run(const Model&, Panel& p) const override {
    const bool document = byDocument && !documentOf(who).isEmpty();
    p.state.customer.label = document ? documentOf(who) : nameOf(who);
    SaleVoucher::customerEdited(p.state);
  }
  void show(std::ostream& os) const override { os << "type " << kPeople[who].name << (byDocument ? " by document" : ""); }
};

// The same, on the payment form's customer input.
struct TypePaymentCustomer : Step {
  int who = *rc::gen::inRange(0, 4);
  void apply(Model& m) const override {
    hold(m, who, true, false);
    if (m.shown == Shown::preview && m.previewOf != who) m.modifying = true;
  }
  void run(const Model&, Panel& p) const override {
    p.state.customer.label = nameOf(who);
    CustomerOnForm::typed(p.state);
  }
  void show(std::ostream& os) const override { os << "payment form for " << kPeople[who].name; }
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
    if (!kept) hold(m, std::nullopt, false, false);
    m.shown = Shown::other;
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
  }
  void run(const Model&, Panel& p) const override {
    Json data = {{"sale_id", 231}, {"customer_name", nameOf(who).toUpper().toStdString()}};
    if (!documentOf(who).isEmpty()) data["customer_doc"] = documentOf(who).toStdString();
    if (withEmail) data["customer_email"] = emailOf(who).toStdString();
    p.take("voucher", std::move(data));
  }
  void show(std::ostream& os) const override { os << "receipt for " << kPeople[who].name << (withEmail ? " with e-mail" : ""); }
};

// "Modificar Datos" on the preview.
struct Modify : Step {
  void checkPreconditions(const Model& m) const override { RC_PRE(m.shown == Shown::preview && !m.modifying); }
  void apply(Model& m) const override { m.modifying = true; }
  void run(const Model&, Panel& p) const override { p.state.modifyingPreview = true; }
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

  RC_ASSERT(!mentionsAnyoneBut(SaleVoucher::previewCommand(s, SaleVoucher::accounts({}, {}, {})), m.current));
  DynamicEnvironmentCardsState paying;
  paying.customer = s.customer;
  paying.paymentFormMethod = QStringLiteral("Efectivo");
  RC_ASSERT(!mentionsAnyoneBut(PaymentRecord::command(paying, {}).command.value_or(QString()), m.current));

  // The receipt on screen is e-mailed to its own customer, never to the sale being prepared's.
  if (m.shown == Shown::receipt) {
    const QString address = s.receiptEmail.trimmed();
    RC_ASSERT(address.isEmpty() || address == emailOf(*m.receiptOf));
  }

  // The panel shows the preview only while it is the current customer's; its confirm sends only his.
  RC_ASSERT(s.modifyingPreview == (m.shown == Shown::preview && m.modifying));
  if (m.shown == Shown::preview && !m.modifying) {
    RC_ASSERT(m.previewOf == m.current);
    const Json& data = *p.card.customerData;
    const SalePreviewDocument document = SalePreviewDocument::read(data, s.salePrevId, QStringLiteral("Centro"));
    RC_ASSERT(!mentionsAnyoneBut(SalePreview::confirmCommand(document, s), m.current));
  }
}

}  // namespace

RC_GTEST_PROP(SaleCustomerModel, EveryFieldShownOrSentBelongsToTheCurrentCustomer, ()) {
  // Each case walks several independent sequences: a few thousand over the suite's run.
  for (int walk = 0; walk < 25; ++walk) {
    const auto steps = *rc::state::gen::commands(
        Model{}, rc::state::gen::execOneOfWithArgs<TypeCustomer, TypePaymentCustomer, TypeEmail, Verified, NotFound,
                                                   Preview, Receipt, Modify, Back>());
    Model model;
    Panel panel;
    for (const auto& step : steps) {
      step->run(model, panel);
      step->apply(model);
      expectBelongsToTheCurrentCustomer(model, panel);
    }
  }
}
