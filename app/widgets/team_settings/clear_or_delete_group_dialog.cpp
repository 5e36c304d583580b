/*
 * Asks for confirmation before a group is cleared or deleted, then sends one request and closes.
 * The `deleting` flag picks the words, the accent colour and which of the two is requested. The
 * files choice starts off; a change of the check box reaches _includeFiles through its toggled
 * signal, which also restyles the block, and confirm() reads that field when it sends. Once
 * confirm() sets _working it stays set, so one dialog serves a single request.
 */
#include "widgets/team_settings/clear_or_delete_group_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "services/team/team_catalogues.h"
#include "widgets/team_settings/team_settings_actions.h"

using namespace TeamSheetParts;

namespace {
const QColor kRed(0xEF, 0x44, 0x44);

// A tap on the block outside the box inverts the choice.
class FilesBlock : public QWidget {
 public:
  // `onTap` must hold a callable: the release handler runs it without checking.
  FilesBlock(std::function<void()> onTap, QWidget* parent) : QWidget(parent), _onTap(std::move(onTap)) {}

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) _onTap();
  }

 private:
  std::function<void()> _onTap;
};
}  // namespace

ClearOrDeleteGroupDialog::ClearOrDeleteGroupDialog(const Json& group, bool deleting, TeamSettingsHost host, QWidget* parent)
    : Sheet(0.9, 440, parent, Shape::card), _groupId(TeamCatalogues::idOf(group, "id", 1)), _deleting(deleting), _host(std::move(host)) {
  // One call supplies the title, explanation, confirm label and accent, so the icon, its 15% tint
  // and the confirm button agree. A group without a name is called "Grupo".
  const auto texts = TeamSettingsDecisions::clearOrDeleteTexts(JsonValues::text(group, {"name"}, QStringLiteral("Grupo")), deleting);
  setObjectName(QStringLiteral("teamConfirm"));
  QVBoxLayout* column = body();
  column->setSpacing(12);
  auto* titleRow = new QHBoxLayout();
  auto* icon = text(deleting ? QStringLiteral("🗑️") : QStringLiteral("🧹"), 18, QFont::Normal, texts.accent, this);
  icon->setFixedSize(38, 38);
  icon->setAlignment(Qt::AlignCenter);
  icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(css(texts.accent, 0.15)));
  titleRow->addWidget(icon);
  titleRow->addWidget(text(texts.title, 15, QFont::Black, colors().text, this), 1);
  header()->addLayout(titleRow);
  column->addWidget(text(texts.explanation, 12, QFont::Normal, colors().muted, this));

  // Inverting the box emits toggled, so a tap on the block takes the same path as a click on the
  // box. The _working test is needed because setChecked() also works on a disabled box, and the
  // choice must not change after it was sent.
  _filesBlock = new FilesBlock([this] {
    if (!_working) _filesBox->setChecked(!_filesBox->isChecked());
  }, this);
  _filesBlock->setObjectName(QStringLiteral("ixa_team_delete_files_checkbox"));
  auto* filesRow = new QHBoxLayout(_filesBlock);
  _filesBox = new QCheckBox(_filesBlock);
  _filesBox->setStyleSheet(controlsStyle() + QStringLiteral("QCheckBox::indicator:checked { background: #EF4444; border-color: #EF4444; }"));
  filesRow->addWidget(_filesBox, 0, Qt::AlignTop);
  auto* filesWords = new QVBoxLayout();
  auto* filesTitle = text(QStringLiteral("Incluir eliminación de archivos, imágenes y PDFs"), 12.5, QFont::Bold, colors().text, _filesBlock);
  // Lets a tap on the words land on the block behind them, which inverts the choice.
  filesTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
  filesWords->addWidget(filesTitle);
  _filesLine = text({}, 11, QFont::Normal, colors().muted, _filesBlock);
  _filesLine->setAttribute(Qt::WA_TransparentForMouseEvents);
  filesWords->addWidget(_filesLine);
  filesRow->addLayout(filesWords, 1);
  connect(_filesBox, &QCheckBox::toggled, this, [this](bool on) {
    _includeFiles = on;
    refreshFilesBlock();
  });
  column->addWidget(_filesBlock);

  auto* credits = text(QStringLiteral("🛡️ Control de créditos protegido (0 cr.): tu saldo disponible e historial de consumo no se alteran."),
                       11.5, QFont::Medium, colors().dark ? QColor(0x6E, 0xE7, 0xB7) : QColor(0x04, 0x78, 0x57), this);
  // setStyleSheet() replaces the whole sheet, so the new rules are appended to whatever text() had
  // set.
  credits->setStyleSheet(credits->styleSheet() + QStringLiteral("background: %1; border-radius: 10px; padding: 8px;")
                                                     .arg(colors().dark ? css(QColor(0x10, 0xB9, 0x81), 0.12) : QStringLiteral("#ECFDF5")));
  column->addWidget(credits);

  QBoxLayout* buttons = footer();
  buttons->addStretch();
  _cancelButton = new ActionButton(QStringLiteral("Cancelar"), Qt::white, colors().text, this);
  connect(_cancelButton, &QPushButton::clicked, this, &QDialog::close);
  _confirmButton = new ActionButton((deleting ? QStringLiteral("🗑️  ") : QStringLiteral("🧹  ")) + texts.confirm, texts.accent, Qt::white, this);
  _confirmButton->setObjectName(QStringLiteral("ixa_team_confirm_clear_or_delete_btn"));
  connect(_confirmButton, &QPushButton::clicked, this, &ClearOrDeleteGroupDialog::confirm);
  buttons->addWidget(_cancelButton);
  buttons->addWidget(_confirmButton);
  // toggled fires only on a change, so the unticked state needs this first call; until here the
  // files line is empty.
  refreshFilesBlock();
  fit();
}

void ClearOrDeleteGroupDialog::refreshFilesBlock() {
  _filesLine->setText(_includeFiles ? QStringLiteral("Se borrarán también las fotos adjuntas, borradores y PDFs compartidos en este grupo.")
                                    : QStringLiteral("Sin marcar: los PDFs, Excel y comprobantes seguirán guardados en 📁 Archivos y PDFs."));
  // The selector must match the block's object name. It keeps the background and border on the
  // block itself, where bare declarations would also apply to the labels and the box inside.
  _filesBlock->setStyleSheet(themed(QStringLiteral("#ixa_team_delete_files_checkbox { background: %1; border: 1px solid %2; border-radius: 12px; }")
                                 .arg(_includeFiles ? css(kRed, colors().dark ? 0.15 : 0.07) : QStringLiteral("#F8FAFC"),
                                      _includeFiles ? css(kRed, 0.65) : QStringLiteral("#E2E8F0"))));
}

void ClearOrDeleteGroupDialog::confirm() {
  // A second call while the first request runs does nothing, so a double click sends one request.
  if (_working) return;
  _working = true;
  _confirmButton->setBusy(true);
  _cancelButton->setEnabled(false);
  _filesBox->setEnabled(false);
  // The dialog may be gone when the answer arrives, so the continuation holds it weakly. It closes
  // on either result and does not show which one came.
  const QPointer<ClearOrDeleteGroupDialog> self(this);
  TeamSettingsActions::clearOrDeleteGroup(_host, _groupId, _deleting, _includeFiles).then([self](bool) {
    if (self) self->close();
  });
}

void showClearOrDeleteGroupDialog(QWidget* parent, const Json& group, bool deleting, const TeamSettingsHost& host) {
  present(new ClearOrDeleteGroupDialog(group, deleting, host), parent, true);
}
