#pragma once
// The response area's one state object: popup and dock fields, the chart selection, and the form
// fields that the operation forms bind to. Views read it on every rebuild; whoever changes it calls
// notifyChanged().
#include "models/chat_message.h"
#include "models/user_profile.h"
#include "widgets/charts/chart_panel_state.h"
#include "widgets/panel/chartable_rows_cache.h"
#include "widgets/panel/glow_pulse.h"
#include "widgets/panel/panel_animation.h"
#include "widgets/panel/sale_customer.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <optional>

class BusinessContextService;

// One Yape payment row of the voucher or payment form.
// A line of a pre-sale that the voucher form carries as the server gave it.
struct VoucherLine {
  QString name;
  double quantity = 1;
  double price = 0;
};

struct YapeRow {
  QString account{};
  QString amountCtrl = QStringLiteral("100.00");
  QString refCtrl{};
};

// The answer of a voucher e-mail request, kept for its document while another one is shown.
struct EmailOutcome {
  bool sent = false;
  QString message{};
};

class DynamicEnvironmentCardsState : public QObject {
  Q_OBJECT

 public:
  explicit DynamicEnvironmentCardsState(QObject* parent = nullptr);

  BusinessContextService* businessContext;
  QString situation = QStringLiteral("caja");
  bool glowing = false;
  qint64 lastSeenVersion = 0;
  bool pendingOpen = false;
  // None, or "actions" for the operations hub opened by hand.
  std::optional<QString> manualPanel{};
  QString actionTab = QStringLiteral("voucher");
  QString lastSyncedCardId{};
  QString dockTab = QStringLiteral("preguntar");
  QString rememberedQuery{};
  bool actionPinned = false;
  // The chart's fields (style, period, selected point, grouping, the period cards and their
  // loading and touched flags) live in the chart block's own state, owned here.
  ChartPanelState* chart;
  // Whether the shown card's rows can be charted, asked by the synchronisation and the views.
  ChartableRowsCache chartableRows;

  // Operation forms. Text inputs are held as their texts; the form widgets write them back on edit.
  QString customerDocType = QStringLiteral("DNI");
  QString docNumberCtrl{};
  QString customerNameCtrl{};
  std::optional<QString> registrationError{};
  QString docType = QStringLiteral("Nota de Venta");
  // The sale's customer: the voucher's customer input, the e-mail and its tick. Changed only
  // through CustomerOnForm (or by typing, followed by CustomerOnForm::typed).
  SaleCustomer customer{};
  // The payment form's payer: the sale's customer whenever he changes, else as typed there. Typing
  // a payer changes nothing of the sale, its pre-sale or its customer.
  QString paymentCustomerCtrl{};
  // The shown pre-sale preview's own customer, e-mail and tick: what the preview shows and its
  // confirm sends, whatever the forms hold meanwhile; none while no preview is the card.
  std::optional<SaleCustomer> previewCustomer{};
  // The voucher form holds the shown pre-sale (copied in when it came or by "Modificar Datos"),
  // not a sale of its own: a fresh voucher then starts from nothing of it.
  bool formHoldsPreview = false;
  QString productCtrl = QStringLiteral("Servicio / Producto Comercial");
  QString priceCtrl = QStringLiteral("100.00");
  double quantity = 1;
  // The lines of the pre-sale being modified after the first, which the form edits: an update
  // sends them unchanged.
  QList<VoucherLine> keptLines{};
  QString paymentMethod = QStringLiteral("Efectivo");
  QString observationCtrl{};
  std::optional<qint64> salePrevId{};
  bool modifyingPreview = false;
  // The shown receipt's address: its own customer's, as the receipt brought it or as typed over in
  // it; never the sale being prepared's.
  QString receiptEmail{};
  bool emailSending = false;
  std::optional<QString> emailStatusMessage{};
  bool emailSent = false;
  // The sale id of the issued document the e-mail fields describe (none while no receipt is shown),
  // and the answers that came back for other documents, applied when those are shown again.
  std::optional<qint64> emailSaleId{};
  QHash<qint64, EmailOutcome> emailOutcomes{};
  // The pre-sale confirmation is on its way: set by the press, cleared by the answer's card or
  // the end of the turn, so a document is issued once.
  bool confirmPending = false;
  // Its turn ended without knowing whether the document was issued: the confirm stays closed (no
  // second press issues it again) and says what to check, until another card takes the panel.
  bool confirmOutcomeUnknown = false;
  std::optional<QString> voucherError{};
  QList<YapeRow> voucherYapeRows{YapeRow{}};
  std::optional<QString> voucherPlinAccount{};
  std::optional<QString> voucherBankAccount{};
  QString opNumberCtrl{};
  QString creditAdvanceCtrl = QStringLiteral("0.00");
  QString cashOpenAmountCtrl = QStringLiteral("200.00");
  QString paymentAmountCtrl = QStringLiteral("100.00");
  QString paymentFormMethod = QStringLiteral("Yape");
  QList<YapeRow> paymentYapeRows{YapeRow{}};
  std::optional<QString> paymentPlinAccount{};
  std::optional<QString> paymentBankAccount{};
  QString paymentOpNumberCtrl{};
  // The inline refusals of the payment and cash opening forms (a bad amount, parts over the total).
  std::optional<QString> paymentError{};
  std::optional<QString> cashOpenError{};

  QString viewTab = QStringLiteral("chart");
  // The last overview the team workspace handed back, passed to its next opening; it belongs to
  // one signed-in user at one company and establishment (`teamOverviewScope`) and no other.
  std::optional<Json> teamOverview{};
  QString teamOverviewScope{};
  std::optional<Json> teamOverviewFor(const UserProfile& profile) const;
  void keepTeamOverview(const Json& overview, const UserProfile& profile);
  // After a sign-out or a company or establishment switch the kept overview is forgotten, and so
  // is everything the operation forms hold for a customer, a pre-sale, a receipt or an account.
  void followSession(const UserProfile& profile);

  // Who the operation forms were filled for (`teamScopeOf`); empty before the first session.
  QString formsScope{};

  // 0 closed, 1 open; the panel counts as open above 0.5 and is drawn above 0.
  PanelAnimation* _popupController;
  // Runs while `glowing`, except when animations are instant.
  GlowPulse glowPulse{};

  // The panel's scale and opacity at the popup's current value (eased per direction).
  double popupScale() const;
  double popupFade() const;
  bool popupOpen() const { return _popupController->value() > 0.5; }

  void notifyChanged() { emit changed(); }

 signals:
  void changed();

 private:
  void dropFormsOwners();
};
