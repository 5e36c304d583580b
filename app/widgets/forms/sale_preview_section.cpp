// The pre-sale preview: banner, customer, items, totals, the e-mail choice, "Modificar Datos" and
// the confirm button, which sends the confirm command once per pre-sale answer.
#include "core/written_number.h"
#include "services/session/profile_service.h"
#include "widgets/common/column_grid_layout.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/text_box.h"
#include "widgets/forms/command_values.h"
#include "widgets/forms/form_actions.h"
#include "widgets/forms/form_button.h"
#include "widgets/forms/form_field.h"
#include "widgets/forms/form_layout.h"
#include "widgets/forms/form_text.h"
#include "widgets/forms/sale_preview.h"
#include "widgets/panel/card_synchronisation.h"
#include "widgets/panel/dynamic_environment_cards_state.h"
#include "widgets/panel/operation_views.h"
#include "widgets/panel/panel_widgets.h"
#include "widgets/panel/response_area_controller.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

using WrittenNumber::Kind;

// Written as 0xAARRGGBB, which QColor::fromRgba() reads with its alpha; the leading FF makes each
// one opaque, and the paler fills and borders below are derived from them.
constexpr unsigned kGreen = 0xFF2A9D5C;
constexpr unsigned kGreenDeep = 0xFF1E7242;
constexpr unsigned kAmber = 0xFFD97706;

// Hands the label back so that it can be named inside the addWidget() call that places it.
QLabel* named(QLabel* label, const QString& objectName) {
  label->setObjectName(objectName);
  return label;
}

// A figure on one line: the table's columns make room for it rather than split it.
QLabel* figure(const QString& text, double size, int weight, const QColor& color) {
  QLabel* label = FormText::line(text, size, weight, color);
  // An unwrapped label asks for its full text as its minimum width. Those widths add up in the
  // table's minimumSizeHint(), which ItemRows compares with the space it has.
  label->setWordWrap(false);
  return label;
}

// The items as a table where its columns fit whole, and otherwise each item stacked: its name over
// its quantity, unit price and subtotal, so a narrow panel never splits a figure.
class ItemRows : public QWidget {
 public:
  // Both views become children, so Qt deletes them with this widget. They are in no layout: the
  // class reports their sizes itself and places them in resizeEvent().
  ItemRows(QWidget* table, QWidget* stacked) : _table(table), _stacked(stacked) {
    table->setParent(this);
    stacked->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }

  // The preferred size is the table's but the minimum is the stack's, so a parent layout can make
  // this widget narrower than the table needs, which is when the stack takes over.
  QSize sizeHint() const override { return _table->sizeHint(); }
  QSize minimumSizeHint() const override { return _stacked->minimumSizeHint(); }
  bool hasHeightForWidth() const override { return true; }
  // Must choose the view with the same shownAt() as resizeEvent(), or the height reserved would
  // belong to the view that is hidden. A widget without a width-dependent layout answers -1, and
  // then its size hint gives the height.
  int heightForWidth(int width) const override {
    const QWidget* shown = shownAt(width);
    const int height = shown->heightForWidth(width);
    return height >= 0 ? height : shown->sizeHint().height();
  }

 protected:
  // Runs at each change of size, so the views swap while the panel is being dragged, without
  // building anything again. The chosen view fills the whole rectangle.
  void resizeEvent(QResizeEvent*) override {
    QWidget* shown = shownAt(width());
    (shown == _table ? _stacked : _table)->hide();
    shown->setGeometry(rect());
    shown->show();
  }

 private:
  // The limit is the table's own minimum width and counts as fitting: if the table needs 300, a
  // width of 300 shows it and 299 shows the stack.
  QWidget* shownAt(int width) const { return width >= _table->minimumSizeHint().width() ? _table : _stacked; }

  QWidget* _table;
  QWidget* _stacked;
};

// Row 0 holds the headers and item r goes to row r + 1. A document without items still gives the
// header row.
QWidget* itemGrid(const SalePreviewDocument& document, const PanelColors& colors) {
  auto* table = new QWidget;
  auto* grid = new QGridLayout(table);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(4);
  const QStringList headers{QStringLiteral("CANT."), QStringLiteral("PRODUCTO / SERVICIO"), QStringLiteral("P.UNIT"),
                            QStringLiteral("SUBTOTAL")};
  for (int c = 0; c < headers.size(); ++c) {
    QLabel* header = FormText::line(headers[c], 9, 800, colors.secondary);
    // The product's header may take two lines: the figures' columns keep theirs whole.
    header->setWordWrap(c == 1);
    // A wrapping label can be squeezed below the length of a word, so the widest word sets a floor
    // for this column and the header breaks between words.
    if (c == 1) header->setMinimumWidth(TextBox::widestWord(header->font(), header->text()));
    grid->addWidget(header, 0, c, c >= 2 ? Qt::AlignRight : Qt::AlignLeft);
  }
  for (int r = 0; r < document.items.size(); ++r) {
    const PreviewItem& item = document.items[r];
    grid->addWidget(figure(WrittenNumber::grouped(item.quantity, Kind::Quantity), 10.5, 700, colors.primary), r + 1, 0);
    grid->addWidget(FormText::line(item.name, 10.5, 600, colors.primary), r + 1, 1);
    grid->addWidget(figure(WrittenNumber::grouped(item.price, Kind::Price), 10.5, 600, colors.primary), r + 1, 2, Qt::AlignRight);
    grid->addWidget(figure(WrittenNumber::money(item.subtotal), 10.5, 800, colors.primary), r + 1, 3, Qt::AlignRight);
  }
  // The product column takes all the spare width; the three columns of figures stay as wide as
  // their contents.
  grid->setColumnStretch(1, 1);
  return table;
}

// Holds the same items as itemGrid() in a form that can get much narrower. It has no headers, so
// quantity and unit price are joined by "×" to be read together.
QWidget* itemStack(const SalePreviewDocument& document, const PanelColors& colors) {
  auto* stack = new QWidget;
  auto* column = new QVBoxLayout(stack);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  for (const PreviewItem& item : document.items) {
    auto* entry = new QVBoxLayout;
    entry->setSpacing(2);
    entry->addWidget(FormText::line(item.name, 10.5, 600, colors.primary));
    auto* figures = new QWidget;
    // A flow layout lets the subtotal drop below the quantity and price when they do not fit on
    // one line, while each figure stays unbroken.
    auto* row = new FlowLayout(figures, 12, 2);
    row->addWidget(figure(WrittenNumber::grouped(item.quantity, Kind::Quantity) + QString::fromUtf8(" × ") +
                              WrittenNumber::grouped(item.price, Kind::Price),
                          10.5, 600, colors.secondary));
    row->addWidget(figure(WrittenNumber::money(item.subtotal), 10.5, 800, colors.primary));
    entry->addWidget(figures);
    // The entry layout has no parent until this call; adding it to the column also makes its
    // widgets children of `stack`.
    column->addLayout(entry);
  }
  return stack;
}

// Both forms are built at once from the same document, so a change of width only switches which
// one is visible.
QWidget* itemTable(const SalePreviewDocument& document, const PanelColors& colors) {
  auto* box = new QVBoxLayout;
  box->addWidget(new ItemRows(itemGrid(document, colors), itemStack(document, colors)));
  return FormLayout::framed(Qt::transparent, PanelColors::alpha(colors.secondary, 0.3), box, QStringLiteral("previewItems"));
}

}  // namespace

namespace OperationViews {

// Builds the section from the card and the current state. The document is read once and is not
// edited here: the handlers change the state and call notifyChanged(), and the confirm handler
// keeps its own copy of the document so that it sends what was shown.
QWidget* salePrevPreviewSection(const InsightCardModel& card, const OperationViewContext& context) {
  // Taken as pointers because the handlers below run long after this call has returned; the state
  // and the controller must therefore outlive the widget.
  DynamicEnvironmentCardsState* state = &context.state;
  const ResponseAreaController* controller = &context.controller;
  const bool isDark = context.isDark;
  const PanelColors colors = PanelColors::forMode(isDark);
  const QColor green = QColor::fromRgba(kGreen);
  const QColor amber = QColor::fromRgba(kAmber);
  // Copied, since the `modify` handler keeps it. Data that is absent or not an object becomes an
  // empty object, so the section still renders with read()'s fallbacks.
  const Json customerData = card.customerData && card.customerData->is_object() ? *card.customerData : Json::object();
  const SalePreviewDocument document = SalePreviewDocument::read(
      customerData, state->salePrevId, ProfileService::instance().profile().currentEstablishment);

  auto* view = new QWidget;
  view->setObjectName(QStringLiteral("salePrevPreviewSection"));
  auto* column = FormLayout::column(view, 10);

  // The document's tag goes under the banner's words where the panel is too narrow for both.
  auto* heading = new QWidget;
  auto* headingRow = new QHBoxLayout(heading);
  headingRow->setContentsMargins(0, 0, 0, 0);
  headingRow->setSpacing(8);
  headingRow->addWidget(new PanelIconView(PanelIcon::eye, amber, 16));
  headingRow->addWidget(named(FormText::line(QString::fromUtf8("VISTA PREVIA · PREVENTA ") + document.numberLabel() +
                                                 QString::fromUtf8(" (AÚN NO EMITIDA)"),
                                             10.5, 900, amber),
                              QStringLiteral("previewBanner")),
                        1);
  auto* bannerHolder = new QWidget;
  auto* bannerRow = new FlowLayout(bannerHolder, 8, 6);
  bannerRow->addWidget(heading);
  auto* tag = new PanelBox({green, {}, Qt::transparent, 1, 8, {}});
  auto* tagLayout = new QHBoxLayout(tag);
  tagLayout->setContentsMargins(8, 3, 8, 3);
  tagLayout->addWidget(FormText::line(document.docLabel + QStringLiteral(" (") + document.serie + QLatin1Char(')'), 9, 800,
                                      Qt::white));
  bannerRow->addWidget(tag);
  auto* banner = new QVBoxLayout;
  banner->addWidget(bannerHolder);
  column->addWidget(FormLayout::framed(PanelColors::alpha(amber, isDark ? 0.16 : 0.1), PanelColors::alpha(amber, 0.45), banner));

  auto* customer = new QVBoxLayout;
  auto* customerTop = new QHBoxLayout;
  // Two lines beside "Cambiar" in a narrow panel, so an ordinary name is never cut.
  auto* name = new ElidedText(QStringLiteral("CLIENTE: ") + document.name.toUpper(), panelFont(11, 800), colors.primary, 2);
  name->setObjectName(QStringLiteral("previewCustomer"));
  customerTop->addWidget(name, 1);
  // Shared by the "Cambiar" chip and the "Modificar Datos" button, so both do the same. It passes
  // on the card's raw data rather than the document, so fallbacks such as "CLIENTES VARIOS" are
  // not handed over as if the server had sent them.
  const auto modify = [state, customerData] {
    CardSynchronisation::modifyPreview(*state, customerData);
    state->notifyChanged();
  };
  PanelTapTarget* change = makePanelChip(PanelIcon::editNote, 13, QStringLiteral("Cambiar"), green, green, panelFont(10, 800),
                                         {PanelColors::alpha(green, 0.12), {}, Qt::transparent, 1, 8, {}},
                                         QMargins(8, 3, 8, 3), modify);
  change->setObjectName(QStringLiteral("previewChange"));
  customerTop->addWidget(change, 0, Qt::AlignTop);
  customer->addLayout(customerTop);
  customer->addWidget(FormText::line(document.docTypeCustomer + QStringLiteral(": ") + document.document +
                                         QString::fromUtf8(" · SEDE: ") + document.establishment.toUpper(),
                                     9.5, 600, colors.secondary));
  column->addWidget(FormLayout::framed(PanelColors::alpha(colors.secondary, 0.08), Qt::transparent, customer));

  column->addWidget(itemTable(document, colors));

  auto* totals = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->setSpacing(2);
  // A quotation shows its condition alone, while a sale shows condition and method: with the
  // fallbacks, "CONDICIÓN: COTIZACIÓN (PROFORMA)" against "PAGO: CONTADO · EFECTIVO".
  const QString payment = document.quotation
                              ? QString::fromUtf8("CONDICIÓN: ") + document.paymentCondition
                              : QStringLiteral("PAGO: ") + document.paymentCondition + QString::fromUtf8(" · ") +
                                    document.paymentMethod;
  left->addWidget(named(FormText::line(payment, 9.5, 700, colors.secondary), QStringLiteral("previewPayment")));
  // The limit lies just under one cent, so a pending 0.01 is shown while 0 or a tiny
  // floating-point remainder is not.
  if (document.pending > 0.009) {
    left->addWidget(named(FormText::line(QString::fromUtf8("SALDO PENDIENTE AL CRÉDITO: ") + WrittenNumber::money(document.pending),
                                         9.5, 800, amber),
                          QStringLiteral("previewPending")));
  }
  if (!document.observation.isEmpty()) {
    left->addWidget(new ElidedText(QStringLiteral("OBS: ") + document.observation, panelFont(9.5, 600), colors.secondary));
  }
  totals->addLayout(left, 1);
  auto* totalBox = new QHBoxLayout;
  totalBox->addWidget(named(FormText::line(QStringLiteral("TOTAL: ") + WrittenNumber::money(document.total), 12.5, 900, green),
                            QStringLiteral("previewTotal")));
  totals->addWidget(FormLayout::framed(PanelColors::alpha(green, 0.1), PanelColors::alpha(green, 0.4), totalBox), 0, Qt::AlignTop);
  column->addLayout(totals);

  auto* emailBox = new QVBoxLayout;
  if (document.emailEnabled) {
    // Drawing the section is enough to create the preview's customer record if there was none.
    // This happens only where e-mail is enabled.
    SaleCustomer& own = SalePreview::ownCustomer(*state);
    QString choiceText = QStringLiteral("Enviar comprobante por correo al emitir");
    if (!document.senderEmail.isEmpty()) choiceText += QStringLiteral(" (desde ") + document.senderEmail + QLatin1Char(')');
    // Captures the state and not `own`: toggleEmail() looks the record up at the moment of the
    // press, so it works on whichever record the state holds by then.
    auto* choice = new PanelTapTarget({Qt::transparent, {}, Qt::transparent, 1, 6, {}}, [state] {
      SalePreview::toggleEmail(*state);
      state->notifyChanged();
    });
    choice->setObjectName(QStringLiteral("previewEmailChoice"));
    choice->setCheckable(true);
    choice->setChecked(own.sendEmail);
    // A button asks for its whole line; this one is as narrow as the box and as tall as its wrapped line.
    choice->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* choiceRow = new QHBoxLayout(choice);
    choiceRow->setContentsMargins(2, 2, 2, 2);
    choiceRow->setSpacing(8);
    // The box is painted from the flag as it is now and the press handler does not touch it, so a
    // changed choice reaches the screen only through notifyChanged().
    auto* tick = new PanelBox({own.sendEmail ? green : Qt::transparent, {}, own.sendEmail ? green : colors.secondary, 1.6, 4, {}});
    tick->setFixedSize(15, 15);
    if (own.sendEmail) {
      auto* mark = new QHBoxLayout(tick);
      mark->setContentsMargins(1, 1, 1, 1);
      mark->addWidget(new PanelIconView(PanelIcon::verified, Qt::white, 11));
    }
    choiceRow->addWidget(tick);
    choiceRow->addWidget(FormText::line(choiceText, 10, 700, colors.primary), 1);
    emailBox->addWidget(choice);
    QWidget* field = nullptr;
    field = FormField::build(own.email,
                             {QStringLiteral("previewEmail"), {},
                              QStringLiteral("Correo del cliente (ej. cliente@ejemplo.pe)"), {}, false, isDark},
                             [state](const QString&) {
                               // The callback ignores its text argument because emailEdited()
                               // reads the address from the record, so the field has to store the
                               // text in own.email before calling back. Most keystrokes return
                               // false and notify nobody; only the one that switches the choice on
                               // does.
                               if (SalePreview::emailEdited(*state)) state->notifyChanged();
                             });
    emailBox->addWidget(field);
    column->addWidget(FormLayout::framed(PanelColors::alpha(green, isDark ? 0.12 : 0.06), PanelColors::alpha(green, 0.35), emailBox,
                             QStringLiteral("previewEmailBox")));
  } else {
    // Without e-mail at this establishment there is neither choice nor field, so nothing in this
    // section can set an address or the flag.
    emailBox->addLayout(FormLayout::heading(
        PanelIcon::lockClock, colors.secondary,
        QString::fromUtf8("El envío por correo Gmail no está habilitado en esta sede. Puedes activarlo en Korvalis Admin "
                          "(Configuración Gmail) o compartir el PDF por WhatsApp al emitir."),
        9.5, colors.secondary));
    column->addWidget(FormLayout::framed(PanelColors::alpha(colors.secondary, 0.08), Qt::transparent, emailBox,
                             QStringLiteral("previewEmailNotice")));
  }

  // This block only shows the notice. What keeps the button closed is confirmPending, so code that
  // sets confirmOutcomeUnknown has to leave that flag set as well.
  if (state->confirmOutcomeUnknown) {
    // Its answer was lost once the confirm may have reached the server: it may have issued the
    // document, so the confirm stays closed and the user is told what to check.
    auto* notice = new QHBoxLayout;
    notice->setSpacing(6);
    notice->addWidget(new PanelIconView(PanelIcon::lockClock, amber, 14.5), 0, Qt::AlignTop);
    notice->addWidget(
        named(FormText::line(QString::fromUtf8("No sé si se emitió: la respuesta a tu confirmación se perdió y no la "
                                               "envié de nuevo. Revisa tus comprobantes emitidos en Korvalis antes de "
                                               "repetirla; si no figura, usa «Modificar Datos» para preparar la vista "
                                               "previa otra vez."),
                             9.5, 700, amber),
              QStringLiteral("previewOutcomeUnknownText")),
        1);
    column->addWidget(FormLayout::framed(PanelColors::alpha(amber, isDark ? 0.16 : 0.08), PanelColors::alpha(amber, 0.45),
                                         notice, QStringLiteral("previewOutcomeUnknown")));
  }

  // Side by side where both labels fit, one above the other where they do not.
  auto* buttons = new ColumnGridLayout(2, 8);
  // Stays enabled while a confirm is pending, unlike its neighbour, because it is the way out that
  // the notice above points to.
  buttons->addWidget(FormButton::build({QStringLiteral("Modificar Datos"), QStringLiteral("previewModify"),
                                        PanelIcon::editNote, green, {}, true, true, isDark},
                                       modify));
  // Disabled from the press until the answer's card arrives or the turn ends knowing what became of
  // it, so one press issues once.
  const bool confirmEnabled = !state->confirmPending && !FormActions::processing(*controller);
  buttons->addWidget(
      FormButton::build({document.quotation ? QString::fromUtf8("Confirmar Cotización") : QStringLiteral("Confirmar y Emitir"),
                         QStringLiteral("previewConfirm"), PanelIcon::verified, green, QColor::fromRgba(kGreenDeep), false,
                         confirmEnabled, isDark},
                        [state, controller, view, document] {
                          // Clearing the focus delivers the focus-out event at once, so whatever a
                          // field does on losing focus has happened before the command is built
                          // from the state.
                          if (QWidget* focused = view->focusWidget()) focused->clearFocus();
                          const std::optional<QString> command = SalePreview::confirm(*state, document);
                          // An empty result means that a confirm is already on its way, so this
                          // press neither notifies nor sends.
                          if (!command) return;
                          // confirm() has already set confirmPending, so whoever reacts to this
                          // sees the confirm closed before the command is sent.
                          state->notifyChanged();
                          FormActions::send(*controller, *command);
                        }));
  column->addLayout(buttons);
  // Created without a parent, so the caller takes ownership by placing it in a layout or giving it
  // one.
  return view;
}

}  // namespace OperationViews
