/*
 * Builds the chat's input row once and restyles it on each refresh, while the chips above it are
 * thrown away and made again. What appears depends on the group's capabilities, worked out by
 * capsOf for both the chips and the quick actions sheet. The widget does no sending itself:
 * typing, sending and opening boards or forms go out through the callbacks in _actions. The
 * constructor leaves the chips and colours unset, so refresh has to run before the composer is
 * ready to show.
 */
#include "widgets/team/team_composer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "theme/ixa_theme.h"
#include "widgets/team_settings/team_sheet_parts.h"

namespace {
const QColor kGreen(0x10, 0xB9, 0x81);

struct Caps {
  bool ixa, debts, sales, cash, purchases, vouchers, tasks, files;
  // ixa is left out on purpose of the result: the "+" button depends on this, and a group with
  // invoke_ixa alone has no quick action to list.
  bool any() const { return tasks || files || debts || sales || vouchers || purchases || cash; }
};

// Without a check function every capability is false. The values are matched to the fields of Caps
// by position, so the two orders must change together. The five business capabilities also need
// invoke_ixa, and when that is missing their own checks are not even called; tasks and files stand
// on their own.
Caps capsOf(const TeamCapabilityCheck& has) {
  if (!has) return {};
  const bool ixa = has(QStringLiteral("invoke_ixa"));
  return {ixa,
          ixa && has(QStringLiteral("collections_debtors")),
          ixa && has(QStringLiteral("sales_reports")),
          ixa && has(QStringLiteral("cash_control")),
          ixa && has(QStringLiteral("purchases_stock")),
          ixa && has(QStringLiteral("emit_vouchers")),
          has(QStringLiteral("tasks_notes")),
          has(QStringLiteral("files_exports"))};
}
}  // namespace

TeamComposer::TeamComposer(TeamComposerActions actions, const QString& text, QWidget* parent)
    : QWidget(parent), _actions(std::move(actions)) {
  setObjectName(QStringLiteral("teamComposer"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 6, 12, 10);
  column->setSpacing(6);
  _chips = new QWidget;
  _chipRow = new QHBoxLayout(_chips);
  _chipRow->setContentsMargins(0, 0, 0, 0);
  _chipRow->setSpacing(6);
  column->addWidget(TeamUi::scrolling(_chips, 36));
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  _plus = new QPushButton(QStringLiteral("+"));
  _plus->setFixedSize(36, 36);
  connect(_plus, &QPushButton::clicked, this, &TeamComposer::_showQuickActions);
  _mention = new QPushButton(QStringLiteral("@ixa"));
  _mention->setObjectName(QStringLiteral("ixa_team_composer_mention_btn"));
  connect(_mention, &QPushButton::clicked, this, [this] { _actions.addMention(); });
  _field = new QLineEdit;
  _field->setObjectName(QStringLiteral("teamComposerField"));
  _field->setFont(IxaTheme::font(13.5, 400));
  _field->setText(text);
  // textEdited fires for the user's typing but not for setText or clear, so text put in by the
  // program is not reported back as an edit.
  connect(_field, &QLineEdit::textEdited, this, [this](const QString& typed) { _actions.textEdited(typed); });
  connect(_field, &QLineEdit::returnPressed, this, &TeamComposer::_send);
  _sendButton = new QPushButton(QStringLiteral("➤"));
  _sendButton->setObjectName(QStringLiteral("teamComposerSend"));
  _sendButton->setFixedSize(40, 40);
  // The state is looked up at the moment of the click, so this follows the latest refresh.
  connect(_sendButton, &QPushButton::clicked, this, [this] {
    if (!_state.sending) _send();
  });
  row->addWidget(_plus);
  row->addWidget(_mention);
  row->addWidget(_field, 1);
  row->addWidget(_sendButton);
  column->addLayout(row);
}

void TeamComposer::replaceText(const QString& text) {
  _field->setText(text);
  _field->setCursorPosition(_field->text().size());
}

// The text is read before the field is cleared. Clearing does not emit textEdited, so the empty
// draft is reported by hand, and this happens before the message is handed over.
void TeamComposer::_send() {
  const QString text = _field->text().trimmed();
  _field->clear();
  _actions.textEdited({});
  _actions.send(text);
}

void TeamComposer::refresh(const TeamComposerState& state, const TeamPalette& palette) {
  // A copy is kept because the send button and the quick actions sheet consult the state later,
  // between refreshes.
  _state = state;
  _palette = palette;
  const Caps caps = capsOf(state.hasCap);
  const QColor accent = state.accent;
  // This empties the row completely, including the trailing stretch from the previous refresh,
  // whose widget() is null. Without it, each refresh would add another set of chips.
  while (QLayoutItem* item = _chipRow->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const qint64 open = state.openTasks;
  // A highlighted chip is tinted with its own colour, at alpha 50 on dark and 25 on light. Its
  // label takes that colour on dark only; on light it keeps the normal text colour. Without a
  // highlight, the panel and border colours of the palette are used.
  auto chip = [&](const QString& label, std::optional<QColor> highlight, std::function<void()> tap) {
    const QColor fg = highlight && palette.dark ? *highlight : palette.text;
    const QColor bg = highlight ? QColor(highlight->red(), highlight->green(), highlight->blue(), palette.dark ? 50 : 25) : palette.panel;
    _chipRow->addWidget(TeamUi::pill(label, fg, bg, highlight.value_or(palette.border), std::move(tap), 11.5));
  };
  // Both helpers return closures holding their own copy of the callback, so a chip does not depend
  // on this function's locals. The text is kept as a bare pointer, which is valid because the
  // arguments are string literals. A tap sends the prompt directly and leaves the draft in the
  // field alone.
  auto sends = [send = _actions.send](const char* text) { return [send, text] { send(QString::fromUtf8(text)); }; };
  auto board = [openBoard = _actions.openBoard](const char* tab) { return [openBoard, tab] { openBoard(QString::fromLatin1(tab)); }; };
  if (caps.debts) chip(QStringLiteral("💬 Cobrar WhatsApp"), kGreen, sends("@ixa redacta cobro"));
  // With 0 open tasks the chip is plain and has no number; with 3 it is green and ends in "(3)".
  if (caps.tasks)
    chip(open < 1 ? QStringLiteral("✅ Pendientes") : QStringLiteral("✅ Pendientes (") + QString::number(open) + QLatin1Char(')'),
         open >= 1 ? std::optional<QColor>(kGreen) : std::nullopt, board("tasks"));
  if (caps.files) chip(QStringLiteral("📁 Archivos y PDFs"), std::nullopt, board("library"));
  if (caps.tasks) chip(QStringLiteral("📌 Notas de IXA"), std::nullopt, board("memory"));
  if (caps.debts)
    chip(QStringLiteral("🔴 Quién nos debe"), std::nullopt,
         sends("@ixa ¿qué clientes tienen pagos o créditos pendientes por cobrar hoy?"));
  if (caps.sales) chip(QStringLiteral("📈 Ventas de hoy"), std::nullopt, sends("@ixa ¿Cuánto vendimos hoy?"));
  if (caps.cash) chip(QStringLiteral("🔒 Arqueo Caja"), std::nullopt, sends("@ixa genera el resumen de relevo de caja"));
  _chipRow->addStretch(1);
  // The stretch counts as one item, so a count of 1 means no chips and the strip is hidden. The
  // two parent steps go from _chips to the scroll area's viewport and then to the scroll area, so
  // they depend on _chips being set directly as its widget.
  _chips->parentWidget()->parentWidget()->setVisible(_chipRow->count() > 1);

  const QString round = QStringLiteral("QPushButton{color:%1;background:%2;border:1px solid %3;border-radius:%4px;font-weight:700;}");
  _plus->setVisible(caps.any());
  // The three colours fill %1 to %3 and the second arg fills the remaining %4. A radius of 18 is
  // half the button's 36 pixels, which makes it round; the send button uses 20 for its 40.
  _plus->setStyleSheet(round.arg(TeamUi::css(palette.text), TeamUi::css(palette.panel), TeamUi::css(palette.border)).arg(18));
  _mention->setVisible(caps.ixa);
  _mention->setStyleSheet(round.arg(TeamUi::css(accent), TeamUi::css(accent, 0.12), TeamUi::css(accent)).arg(14) +
                          QStringLiteral("QPushButton{padding:6px 12px;}"));
  _field->setPlaceholderText(caps.ixa ? QStringLiteral("Escribe al equipo o toca @ixa...")
                                      : QStringLiteral("Escribe un mensaje al equipo (Gratis)..."));
  _field->setStyleSheet(QStringLiteral("QLineEdit{color:%1;background:%2;border:1px solid %3;border-radius:18px;padding:8px 14px;}")
                            .arg(TeamUi::css(palette.text), TeamUi::css(palette.surface), TeamUi::css(palette.border)));
  // While a send is out the button is disabled and shows an ellipsis; the refresh that reports the
  // end of it restores both.
  _sendButton->setEnabled(!state.sending);
  _sendButton->setText(state.sending ? QStringLiteral("…") : QStringLiteral("➤"));
  _sendButton->setStyleSheet(round.arg(QStringLiteral("white"), TeamUi::css(accent.darker(130)), TeamUi::css(accent)).arg(20));
}

void TeamComposer::_showQuickActions() {
  // Capabilities are checked again when the sheet opens, using the check function from the last
  // refresh.
  const Caps caps = capsOf(_state.hasCap);
  auto* sheet = new TeamSheetParts::Sheet(0.86, 560);
  sheet->setObjectName(QStringLiteral("teamQuickActionsSheet"));
  sheet->header()->addWidget(TeamSheetParts::text(caps.ixa ? QStringLiteral("¿Qué quieres hacer con @ixa?") : QStringLiteral("Accesos rápidos del grupo"),
                                                  15, QFont::Black, TeamSheetParts::colors().text, sheet));
  // A row whose capability is missing adds nothing, so no gap is left. The sheet and the action
  // are captured by value because the tap comes after this function has returned.
  auto row = [sheet](bool shown, const QString& icon, const QString& title, const QString& subtitle, const QColor& color,
                     std::function<void()> action) {
    if (!shown) return;
    // The sheet closes first, then the row acts.
    sheet->body()->addWidget(TeamSheetParts::tile({icon, title, subtitle, color, {}, false, {}, QStringLiteral("➤")}, [sheet, action] {
      sheet->close();
      action();
    }, sheet));
  };
  auto sends = [send = _actions.send](const char* text) { return [send, text] { send(QString::fromUtf8(text)); }; };
  // Copied into a bool for the closure below. The row appears for either capability, so the tab is
  // chosen to suit: tasks when the group has them, otherwise the library.
  const bool tasks = caps.tasks;
  row(caps.tasks || caps.files, QStringLiteral("📋"), QStringLiteral("Ver Pendientes, Archivos y Notas"),
      QStringLiteral("Encargos del equipo, PDFs guardados y acuerdos de clientes"), QColor(0x10, 0xB9, 0x81),
      [openBoard = _actions.openBoard, tasks] { openBoard(tasks ? QStringLiteral("tasks") : QStringLiteral("library")); });
  row(caps.debts, QStringLiteral("💬"), QStringLiteral("Cobrar a un cliente por WhatsApp"),
      QStringLiteral("IXA deja escrito el mensaje con el monto exacto listo para mandar"), QColor(0x34, 0xD3, 0x99),
      sends("@ixa redacta cobro"));
  row(caps.sales, QStringLiteral("📈"), QStringLiteral("¿Cuánto vendimos hoy?"), QStringLiteral("Ventas del día y ranking del equipo (1 cr.)"),
      QColor(0x00, 0xE5, 0xFF), sends("@ixa ¿Cuánto vendimos hoy?"));
  row(caps.vouchers, QStringLiteral("🧾"), QStringLiteral("Emitir Factura o Boleta nueva"),
      QStringLiteral("Revisa primero la vista previa y confirma en el chat (2 cr. al emitir)"), QColor(0xA8, 0x55, 0xF7),
      sends("@ixa factura a Inversiones Velcaro por 10 bolsas de cemento a S/ 28"));
  row(caps.vouchers, QStringLiteral("🔁"), QStringLiteral("Repetir última factura de Inversiones Velcaro"),
      QStringLiteral("Copia los datos para revisar y emitir rápido (2 cr. al emitir)"), QColor(0x8B, 0x5C, 0xF6),
      sends("@ixa duplícale la última factura de Inversiones Velcaro"));
  row(caps.debts, QStringLiteral("🔎"), QStringLiteral("¿El señor Rolando ya pagó?"),
      QStringLiteral("Verificar en vivo si un cliente tiene deuda o ya abonó (1 cr.)"), QColor(0x10, 0xB9, 0x81),
      sends("@ixa ¿El señor Rolando pagó?"));
  // This row opens a form through its callback instead of sending a prompt, though it still needs
  // invoke_ixa through capsOf.
  row(caps.purchases, QStringLiteral("📦"), QStringLiteral("Registrar Factura de Compra o Gasto"),
      QStringLiteral("Anotar comprobante de proveedor en el grupo (2 cr.)"), QColor(0xFB, 0x71, 0x85),
      _actions.openPurchaseForm);
  row(caps.cash, QStringLiteral("💰"), QStringLiteral("Arqueo y relevo de caja"),
      QStringLiteral("Pedir el resumen de efectivo y pagos del turno actual (1 cr.)"), QColor(0xFB, 0xBF, 0x24),
      sends("@ixa genera el resumen de relevo de caja"));
  // The stretch after the last row takes the spare height, so a short list stays at the top of the
  // sheet.
  sheet->body()->addStretch();
  TeamSheetParts::present(sheet, this);
}
