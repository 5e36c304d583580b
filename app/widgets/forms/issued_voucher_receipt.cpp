// The issued document receipt: a printed voucher's sheet (issuer, title and number, customer,
// items, payment and total) and the e-mail box.
#include "core/written_number.h"
#include "widgets/forms/command_values.h"
#include "widgets/forms/form_button.h"
#include "widgets/forms/form_field.h"
#include "widgets/forms/form_layout.h"
#include "widgets/forms/form_text.h"
#include "widgets/forms/issued_voucher.h"
#include "widgets/forms/sale_preview.h"
#include "widgets/panel/dynamic_environment_cards_state.h"
#include "widgets/panel/operation_views.h"
#include "widgets/panel/panel_widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace {

using WrittenNumber::Kind;

// Alpha comes first, FF being opaque. These values are turned into colours with
// `QColor::fromRgba`, which keeps the alpha byte; the plain QColor constructor ignores it.
constexpr unsigned kGreen = 0xFF2A9D5C;
constexpr unsigned kGreenDeep = 0xFF1E7242;
constexpr unsigned kAmber = 0xFFD97706;
constexpr unsigned kViolet = 0xFF7C3AED;
// A series and a correlative as the tax office numbers a document.
const QString kUsualDocumentNumber = QStringLiteral("B001-00000000");

// The printed sheet's boxes have tighter corners than the forms'.
QWidget* framed(const QColor& fill, const QColor& border, QLayout* content, const QString& objectName = {}) {
  return FormLayout::framed(fill, border, content, objectName, 8);
}

// Hands back the label it was given, so a label can be made, named and added to a layout in one
// expression.
QLabel* named(QLabel* label, const QString& objectName) {
  label->setObjectName(objectName);
  return label;
}

// A wrapping line centred inside its own width: the layout gives it the whole width of its box and
// the height it needs there (a layout-aligned label gets a narrower width than it was measured at,
// and its extra lines are cut off).
QLabel* centred(QLabel* label, const QString& objectName) {
  label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  return named(label, objectName);
}

// For texts of unknown length, such as names, the address or the observation: `lines` is passed on
// as the line limit, where `FormText::line` would wrap to as many lines as the text needs.
QWidget* elided(const QString& text, double size, int weight, const QColor& color, const QString& objectName,
                int lines = 1) {
  auto* line = new ElidedText(text, panelFont(size, weight), color, lines);
  line->setObjectName(objectName);
  return line;
}

// Issuer texts on the left, a bordered box with RUC, title and number on the right. The left side
// has the stretch, so it takes the width that the box leaves over.
QWidget* issuerBlock(const IssuedVoucherDocument& document, const PanelColors& colors) {
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  auto* left = new QVBoxLayout;
  left->setSpacing(2);
  left->addWidget(elided(document.tradeName.toUpper(), 13, 900, colors.primary, QStringLiteral("receiptTradeName")));
  left->addWidget(elided(document.companyName.toUpper(), 9.5, 700, colors.secondary, QStringLiteral("receiptCompany")));
  if (!document.address.isEmpty()) {
    left->addWidget(elided(document.address, 9, 500, colors.secondary, QStringLiteral("receiptAddress"), 2));
  }
  // Spare height collects below the texts, which keeps them at the top when the box on the right
  // is taller.
  left->addStretch(1);
  row->addLayout(left, 1);

  auto* right = new QVBoxLayout;
  right->setSpacing(3);
  // Without a RUC from the document or the profile the line is left out, so no bare "R.U.C." is
  // printed.
  if (!document.companyRuc.isEmpty()) {
    right->addWidget(centred(FormText::line(QStringLiteral("R.U.C. ") + document.companyRuc, 10, 800, colors.primary),
                             QStringLiteral("receiptRuc")));
  }
  auto* band = new PanelBox({PanelColors::alpha(colors.secondary, 0.16), {}, Qt::transparent, 1, 4, {}});
  auto* bandLayout = new QHBoxLayout(band);
  bandLayout->setContentsMargins(8, 3, 8, 3);
  bandLayout->addWidget(centred(FormText::line(document.title.toUpper(), 10, 900, colors.primary), QStringLiteral("receiptTitle")));
  right->addWidget(band);
  QLabel* number = centred(FormText::line(QString::fromUtf8("N° ") + document.documentNumber.toUpper(), 10.5, 900, colors.primary),
                           QStringLiteral("receiptNumber"));
  // A number of the usual length shows on one line; a longer one breaks inside the box's width
  // instead of widening the box over the issuer's name.
  QSizePolicy policy = number->sizePolicy();
  // With Ignored the layout disregards the label's width hint, which leaves the minimum width set
  // below as the only width the number asks for.
  policy.setHorizontalPolicy(QSizePolicy::Ignored);
  number->setSizePolicy(policy);
  // The smaller of two widths: a short number asks for no more than its own hint, a long one for
  // no more than the sample number with "N° " in front, plus 2 pixels of slack. The font must
  // already be set, since both widths are measured with it.
  number->setMinimumWidth(std::min(number->sizeHint().width(),
                                   number->fontMetrics().horizontalAdvance(QString::fromUtf8("N° ") + kUsualDocumentNumber) + 2));
  right->addWidget(number);
  QWidget* box = framed(Qt::transparent, colors.primary, right);
  auto* holder = new QHBoxLayout;
  holder->addWidget(box);
  row->addLayout(holder);
  // The sheet adds this block as a widget, so the row gets a plain host; its zero margins keep the
  // block flush with the framed ones below.
  auto* host = new QWidget;
  auto* hostLayout = new QVBoxLayout(host);
  hostLayout->setContentsMargins(0, 0, 0, 0);
  hostLayout->addLayout(row);
  return host;
}

QWidget* customerBlock(const IssuedVoucherDocument& document, const PanelColors& colors) {
  auto* column = new QVBoxLayout;
  column->addWidget(elided(QStringLiteral("CLIENTE: ") + document.customerName.toUpper(), 10.5, 800, colors.primary,
                           QStringLiteral("receiptCustomer")));
  auto* line = new QHBoxLayout;
  // The stretch gives the document line the spare width and pushes the issue date to the right
  // end.
  line->addWidget(named(FormText::line(document.customerDocLabel.toUpper() + QStringLiteral(": ") + document.customerDoc, 9.5,
                                       600, colors.secondary),
                        QStringLiteral("receiptCustomerDoc")),
                  1);
  // The time is shown only together with a date: a document with a time but no date shows neither.
  if (!document.dateIssue.isEmpty()) {
    line->addWidget(named(FormText::line(QString::fromUtf8("EMISIÓN: ") + document.dateIssue + QLatin1Char(' ') +
                                             document.timeIssue,
                                         9.5, 600, colors.secondary),
                          QStringLiteral("receiptIssued")));
  }
  column->addLayout(line);
  if (!document.sellerName.isEmpty()) {
    column->addWidget(elided(QStringLiteral("VENDEDOR: ") + document.sellerName, 9.5, 600, colors.secondary,
                             QStringLiteral("receiptSeller")));
  }
  return framed(Qt::transparent, PanelColors::alpha(colors.secondary, 0.35), column);
}

QWidget* itemTable(const IssuedVoucherDocument& document, const PanelColors& colors) {
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(3);
  const QStringList headers{QStringLiteral("CANT."), QStringLiteral("U.M"), QString::fromUtf8("DESCRIPCIÓN"),
                            QStringLiteral("TOTAL")};
  // Headers fill grid row 0, so item `r` goes to row `r + 1`: the first item, `r` = 0, lands in
  // row 1. With no items the frame still shows its headers.
  for (int c = 0; c < headers.size(); ++c) {
    QLabel* header = FormText::line(headers[c], 9, 800, colors.secondary);
    // `FormText::line` turns wrapping on; headers switch it off again so that a narrow column
    // cannot break a word such as "CANT.".
    header->setWordWrap(false);
    grid->addWidget(header, 0, c, c == 3 ? Qt::AlignRight : Qt::AlignLeft);
  }
  for (int r = 0; r < document.items.size(); ++r) {
    const IssuedItem& item = document.items[r];
    grid->addWidget(FormText::line(WrittenNumber::grouped(item.quantity, Kind::Quantity), 10, 700, colors.primary), r + 1, 0);
    grid->addWidget(FormText::line(item.unitCode, 10, 500, colors.secondary), r + 1, 1);
    grid->addWidget(FormText::line(item.name, 10, 600, colors.primary), r + 1, 2);
    // The amount is the line's subtotal. The unit price has no column; it matters only in `read`,
    // as the basis of a missing subtotal.
    grid->addWidget(FormText::line(WrittenNumber::money(item.subtotal), 10, 800, colors.primary), r + 1, 3,
                    Qt::AlignRight);
  }
  // The description takes all the spare width and wraps inside it, while the short columns stay
  // near their contents.
  grid->setColumnStretch(2, 1);
  return framed(Qt::transparent, PanelColors::alpha(colors.secondary, 0.35), grid, QStringLiteral("receiptItems"));
}

// Payment details on the left, each optional line added only when it has something to say, and the
// total in a green box on the right. It returns a layout, not a widget, so the caller must add it
// with `addLayout`.
QLayout* totalsRow(const IssuedVoucherDocument& document, const PanelColors& colors) {
  auto* row = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->setSpacing(2);
  // A quotation is paid by nobody yet: it names its condition only.
  const QString condition = document.quotation ? QStringLiteral("DOCUMENTO: ") + document.paymentCondition
                                               : QString::fromUtf8("CONDICIÓN: ") + document.paymentCondition +
                                                     QString::fromUtf8(" · ") + document.paymentMethod;
  left->addWidget(named(FormText::line(condition, 9.5, 700, colors.secondary), QStringLiteral("receiptCondition")));
  // The breakdown starts at two payments, joined as "label: amount + label: amount". With one or
  // none the line is absent.
  if (document.payments.size() >= 2) {
    QStringList parts;
    for (const IssuedPayment& payment : document.payments) {
      parts.append(payment.label + QStringLiteral(": ") + WrittenNumber::money(payment.amount));
    }
    left->addWidget(named(FormText::line(QStringLiteral("PAGOS: ") + parts.join(QStringLiteral(" + ")), 9.5, 700,
                                         QColor::fromRgba(kViolet)),
                          QStringLiteral("receiptPayments")));
  }
  // The limit lies just under one cent: a balance of 0.01 is shown, while a rounding remainder
  // such as 0.000001, or a negative balance, is not.
  if (document.pending > 0.009) {
    left->addWidget(named(FormText::line(QString::fromUtf8("SALDO PENDIENTE AL CRÉDITO: ") + WrittenNumber::money(document.pending),
                                         9.5, 800, QColor::fromRgba(kAmber)),
                          QStringLiteral("receiptPending")));
  }
  if (!document.observation.isEmpty()) {
    left->addWidget(elided(QStringLiteral("OBS: ") + document.observation, 9.5, 600, colors.secondary,
                           QStringLiteral("receiptObservation")));
  }
  row->addLayout(left, 1);
  const QColor green = QColor::fromRgba(kGreen);
  auto* total = new QHBoxLayout;
  total->addWidget(named(FormText::line((document.quotation ? QStringLiteral("COTIZADO: S/ ") : QStringLiteral("TOTAL: S/ ")) +
                                            WrittenNumber::grouped(document.total, Kind::Amount),
                                        12.5, 900, green),
                         QStringLiteral("receiptTotal")));
  // Aligned to the top, the total's box keeps its own height instead of stretching to match a left
  // column with many lines.
  row->addWidget(framed(PanelColors::alpha(green, 0.1), PanelColors::alpha(green, 0.45), total), 0, Qt::AlignTop);
  return row;
}

// `state` must outlive the returned widgets: the input keeps a pointer to its `receiptEmail` and
// the button keeps `state` itself. The colours and wording are fixed here, so a changed e-mail
// flag shows only once the box is built again.
QWidget* emailBox(DynamicEnvironmentCardsState* state, const IssuedVoucherDocument& document, const PanelColors& colors,
                  bool isDark) {
  auto* column = new QVBoxLayout;
  // Returns before the input and the button are made, so a document with e-mail disabled offers no
  // way to start a request from its receipt.
  if (!document.emailEnabled) {
    column->addLayout(FormLayout::heading(
        PanelIcon::lockClock, colors.secondary,
        QString::fromUtf8("El envío por correo Gmail no está habilitado en esta sede. Puedes activarlo en Korvalis Admin o "
                          "compartir el PDF por WhatsApp aquí abajo."),
        9.5, colors.secondary));
    return framed(PanelColors::alpha(colors.secondary, 0.08), Qt::transparent, column, QStringLiteral("receiptEmailNotice"));
  }
  const QColor green = QColor::fromRgba(kGreen);
  const QString heading = document.senderEmail.isEmpty()
                              ? QString::fromUtf8("ENVIAR COMPROBANTE POR CORREO ELECTRÓNICO")
                              : QStringLiteral("ENVIAR POR CORREO (DESDE ") + document.senderEmail.toUpper() + QLatin1Char(')');
  auto* top = new QHBoxLayout;
  top->addWidget(new PanelIconView(PanelIcon::receipt, green, 14));
  top->addWidget(elided(heading, 9.5, 900, green, QStringLiteral("receiptEmailHeading")), 1);
  column->addLayout(top);
  auto* inputs = new QHBoxLayout;
  inputs->setSpacing(8);
  // Each edit is written straight into `state->receiptEmail`, where `sendEmail` reads the address
  // on a press. The text therefore also survives a rebuild of the panel.
  inputs->addWidget(FormField::build(state->receiptEmail, {QStringLiteral("receiptEmail"), {}, QStringLiteral("cliente@ejemplo.pe"),
                                                        {}, false, isDark}),
                    1);
  // Copied out of the document, which is a local of the caller and gone by the time the button is
  // tapped.
  const qint64 saleId = document.saleId;
  // The button stays enabled while a request runs; only its label and icon change, and a repeated
  // tap ends at the check in `sendEmail`.
  inputs->addWidget(FormButton::build({IssuedVoucher::emailButtonLabel(*state), QStringLiteral("receiptSendEmail"),
                                       state->emailSending ? PanelIcon::clock : PanelIcon::bolt, green,
                                       QColor::fromRgba(kGreenDeep), false, true, isDark},
                                      [state, saleId] {
                                        // The handler does not wait for the task: a QCoro task
                                        // starts at once and carries on after the returned object
                                        // is dropped. The QPointer is what lets it notice, after
                                        // its wait, that the state is gone.
                                        QPointer<DynamicEnvironmentCardsState> guarded(state);
                                        IssuedVoucher::sendEmail(guarded, saleId);
                                      }));
  column->addLayout(inputs);
  // No line while a request runs, since `sendEmail` clears the message, nor for an answer without
  // one. Green marks a sent e-mail, amber a failed one.
  if (state->emailStatusMessage && !state->emailStatusMessage->isEmpty()) {
    column->addWidget(named(FormText::line(*state->emailStatusMessage, 9.5, 700,
                                           state->emailSent ? green : QColor::fromRgba(kAmber)),
                            QStringLiteral("receiptEmailStatus")));
  }
  return framed(PanelColors::alpha(green, isDark ? 0.1 : 0.05), green, column, QStringLiteral("receiptEmailBox"));
}

}  // namespace

namespace OperationViews {

// Reads the card's data once into a document and stacks the blocks from it, top to bottom. The
// blocks copy the texts they show, so the document may end with this call. The sheet has no parent
// yet: the caller has to place it.
QWidget* officialVoucherPreview(const InsightCardModel& card, const OperationViewContext& context) {
  const bool isDark = context.isDark;
  const PanelColors colors = PanelColors::forMode(isDark);
  // A card without data, or whose data is no object, still gives a full sheet: the card's title
  // serves as the number and the profile as the issuer.
  const Json voucherData = card.voucherData && card.voucherData->is_object() ? *card.voucherData : Json::object();
  const IssuedVoucherDocument document = IssuedVoucherDocument::read(voucherData, card.title, IssuedVoucher::profileIssuer());

  auto* sheet = new PanelBox({isDark ? QColor(0xFF1B1E22) : QColor(Qt::white), {},
                              PanelColors::alpha(colors.secondary, 0.4), 1, 12, {}});
  sheet->setObjectName(QStringLiteral("officialVoucherPreview"));
  auto* column = new QVBoxLayout(sheet);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(8);
  column->addWidget(issuerBlock(document, colors));
  column->addWidget(customerBlock(document, colors));
  column->addWidget(itemTable(document, colors));
  column->addLayout(totalsRow(document, colors));
  // The e-mail box is the one block that needs the live state; the others are drawn from the
  // document alone.
  column->addWidget(emailBox(&context.state, document, colors, isDark));
  return sheet;
}

}  // namespace OperationViews
