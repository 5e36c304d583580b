/*
 * Builds a modal account dialog around its own copy of the profile, taken when the dialog is
 * constructed. Picking a company or an establishment changes that copy and rebuilds the list from
 * it, so the marks follow the state instead of being toggled on the widgets. The typed name stays
 * in its field until _save() hands it over together with the copy. The company list has a capped
 * height, worked out again after each rebuild and each change of the dialog's width. Signing out
 * bypasses the copy and goes straight to the profile service.
 */
#include "widgets/shell/company_selector_dialog.h"

#include "widgets/common/ixa_elided_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#include "services/session/profile_service.h"
#include "theme/ixa_theme.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/ixa_chip.h"
#include "widgets/common/ixa_icons.h"
#include "widgets/common/ixa_modal.h"
#include "widgets/common/ixa_shell_style.h"
#include "widgets/common/keyboard_place.h"

namespace {

constexpr int kMaxWidth = 420;
constexpr int kListMaxHeight = 235;

// What lies under the header: it asks for the height its content takes at its width, so the dialog
// is as tall as all of it where there is room, and scrolls where the window is too short.
class BodyScroll : public QScrollArea {
 public:
  // A layout asks for heightForWidth() only where this is true. Without it the body would be
  // measured by its size hint alone, which does not follow the lines that wrapping text gains in a
  // narrow dialog.
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    const QWidget* content = widget();
    return content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
  }
  QSize sizeHint() const override { return {QScrollArea::sizeHint().width(), widget()->sizeHint().height()}; }
};

// A company's row: a frame that answers a click or Space/Enter, so its labels can wrap freely.
class TapArea : public QFrame {
 public:
  explicit TapArea(std::function<void()> onTap) : _onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Acts on release, and only inside the frame, so a press can be called off by dragging away
    // before letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) _onTap();
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      _onTap();
      // Returning here keeps the key event accepted. Passed on to the base class it would travel
      // up to the dialog, where Enter presses the default button.
      return;
    }
    QFrame::keyPressEvent(event);
  }

 private:
  std::function<void()> _onTap;
};

QLabel* iconLabel(IxaIcon icon, const QColor& color, int size) {
  auto* label = new QLabel;
  label->setFixedSize(size, size);
  label->setPixmap(IxaIcons::pixmap(icon, color, size));
  return label;
}

}  // namespace

QCoro::Task<void> CompanySelectorDialog::show(QWidget* context) {
  // Each call makes a new dialog, so the profile copy is as fresh as the moment of opening.
  co_await IxaModal::runOverBackdrop(new CompanySelectorDialog, context, IxaOverlaySheet::Edge::centre);
}

// The profile and the colour mode are read once, here. A change made elsewhere while the dialog is
// open does not reach it.
CompanySelectorDialog::CompanySelectorDialog(QWidget* parent)
    : QDialog(parent), _state(ProfileService::instance().profile()), _dark(ProfileService::instance().isDarkMode()) {
  const IxaShellStyle c = IxaShellStyle::forMode(_dark);
  setObjectName(QStringLiteral("companySelectorDialog"));
  setWindowTitle(QStringLiteral("Cuenta y Empresa"));
  setMaximumWidth(kMaxWidth);
  // While the dialog is hidden Qt holds back the resize event, so resizeEvent() does not reach
  // _fitCompanyList() before _companyScroll exists.
  resize(kMaxWidth, 0);
  // The whole palette, so the scroll bar and the field follow the mode as well.
  QPalette palette = (_dark ? IxaTheme::darkTheme() : IxaTheme::lightTheme()).palette();
  palette.setColor(QPalette::Window, c.page);
  palette.setColor(QPalette::WindowText, c.text);
  setPalette(palette);
  setAutoFillBackground(true);

  auto* frame = new QVBoxLayout(this);
  frame->setContentsMargins(22, 20, 22, 20);
  frame->setSpacing(0);
  frame->addWidget(_buildHeader());
  frame->addSpacing(16);
  auto* body = new BodyScroll;
  body->setObjectName(QStringLiteral("companyBody"));
  // Its fields and buttons take the keys; as a stop of its own it would hold them unseen.
  body->setFocusPolicy(Qt::NoFocus);
  body->setFrameShape(QFrame::NoFrame);
  // The content takes the viewport's width, so long lines wrap. This has to go with the horizontal
  // bar being off, or text wider than the dialog could not be reached.
  body->setWidgetResizable(true);
  body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  body->viewport()->setAutoFillBackground(false);
  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(_buildCredits());
  layout->addSpacing(16);

  layout->addWidget(IxaShellStyle::plainLabel(QStringLiteral("Tu Nombre:"), IxaTheme::font(13, QFont::Bold), c.text));
  layout->addSpacing(6);
  _nameField = new QLineEdit(_state.current().userName);
  _nameField->setObjectName(QStringLiteral("nameField"));
  _nameField->setPlaceholderText(QStringLiteral("Ingresa tu nombre"));
  _nameField->setFont(IxaTheme::font(14, QFont::Medium));
  _nameField->setFixedHeight(42);
  c.styleField(_nameField);
  layout->addWidget(_nameField);
  layout->addSpacing(16);

  layout->addWidget(IxaShellStyle::plainLabel(QStringLiteral("Selecciona tu Empresa (RUC) y Sucursal / Sede:"),
                                              IxaTheme::font(13, QFont::Bold), c.text));
  layout->addSpacing(8);
  auto* scroll = _companyScroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("companyScroll"));
  // Its rows and chips take the keys and it scrolls to them; as a stop of its own it would hold
  // them unseen.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setMaximumHeight(kListMaxHeight);
  scroll->viewport()->setAutoFillBackground(false);
  _companyList = new QWidget;
  _companyList->setAutoFillBackground(false);
  _companyLayout = new QVBoxLayout(_companyList);
  _companyLayout->setContentsMargins(0, 0, 4, 0);
  _companyLayout->setSpacing(10);
  scroll->setWidget(_companyList);
  layout->addWidget(scroll);
  // Needs _companyScroll and _companyLayout from just above, and the dialog's own layout, whose
  // margins _fitCompanyList() reads.
  _rebuildCompanies();
  layout->addSpacing(18);

  const auto button = [](const QString& text, const QString& name, int height, double fontSize, const QString& style) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setFont(IxaTheme::font(fontSize, QFont::Bold));
    button->setFixedHeight(height);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(style);
    return button;
  };
  auto* save = button(QStringLiteral("Guardar y Actualizar Ixa"), QStringLiteral("saveButton"), 46, 15,
                      QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px; }"
                                     "QPushButton:hover { background: %2; }"
                                     "QPushButton:focus { border: 2px solid %3; }")
                          .arg(c.green.name(), c.green.lighter(108).name(), c.green.darker(130).name()));
  // The task that _save() returns is let go: the coroutine starts at once and runs on without
  // anyone awaiting it, possibly for longer than the dialog lives.
  connect(save, &QPushButton::clicked, this, [this] { _save(); });
  layout->addWidget(save);
  layout->addSpacing(10);

  auto* signOut = button(QStringLiteral("Cerrar Sesión de Korvalis"), QStringLiteral("signOutButton"), 44, 14,
                         QStringLiteral("QPushButton { background: transparent; color: %1; border: 1.5px solid %1;"
                                        " border-radius: 12px; }"
                                        "QPushButton:hover, QPushButton:focus { background: %2; }")
                             .arg(c.error.name(), IxaShellStyle::withAlpha(c.error, 24).name(QColor::HexArgb)));
  signOut->setIcon(IxaIcons::icon(IxaIcon::logout, c.error, 18));
  connect(signOut, &QPushButton::clicked, this, &CompanySelectorDialog::_signOut);
  layout->addWidget(signOut);
  // The content goes in before the body joins the frame's layout, because BodyScroll uses widget()
  // unchecked whenever it is asked for its height.
  body->setWidget(content);
  frame->addWidget(body);
  _fitCompanyList();
}

// Only a new width can wrap names and chips differently. Fitting the list may in turn change the
// dialog's height, and the check keeps that from setting off another fit. The event sent at the
// first show carries an invalid old size, so the list is fitted then as well.
void CompanySelectorDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (event->size().width() != event->oldSize().width()) _fitCompanyList();
}

QWidget* CompanySelectorDialog::_buildHeader() {
  const IxaShellStyle c = IxaShellStyle::forMode(_dark);
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);

  auto* badgeBox = new QLabel;
  badgeBox->setFixedSize(42, 42);
  badgeBox->setAlignment(Qt::AlignCenter);
  badgeBox->setPixmap(IxaIcons::pixmap(IxaIcon::business, c.green, 22));
  // HexArgb writes the colour as #aarrggbb. The plain name() leaves the alpha out and would paint
  // the badge in solid green.
  badgeBox->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;")
                              .arg(IxaShellStyle::withAlpha(c.green, 30).name(QColor::HexArgb)));
  row->addWidget(badgeBox, 0, Qt::AlignTop);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(8);
  // Cut with an ellipsis in a narrow window, beside the badge it keeps.
  auto* title = new IxaElidedLabel(QStringLiteral("Cuenta y Empresa"));
  title->setObjectName(QStringLiteral("companyTitle"));
  title->setFont(IxaTheme::font(17, QFont::ExtraBold));
  IxaShellStyle::setTextColor(title, c.text);
  auto* version = new QLabel(QStringLiteral("v0.9.4"));
  version->setFont(IxaTheme::font(11, QFont::Bold));
  version->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 7px;")
                             .arg(c.accent.name(), IxaShellStyle::withAlpha(c.accent, 30).name(QColor::HexArgb)));
  titleRow->addWidget(title);
  titleRow->addWidget(version, 0, Qt::AlignVCenter);
  titleRow->addStretch(1);
  texts->addLayout(titleRow);
  auto* accountLine = new IxaElidedLabel(_state.accountLine());
  accountLine->setObjectName(QStringLiteral("accountLine"));
  // The e-mail is profile data, so it is shown character for character; left to format detection,
  // text with tags in it could be laid out as HTML.
  accountLine->setTextFormat(Qt::PlainText);
  accountLine->setFont(IxaTheme::font(12.5, QFont::Medium));
  IxaShellStyle::setTextColor(accountLine, c.secondary);
  texts->addWidget(accountLine);
  // The text column alone has a stretch, so it takes the width left between the badge and the
  // close button, and its two elided lines give way first in a narrow window.
  row->addLayout(texts, 1);

  auto* close = new QToolButton;
  close->setObjectName(QStringLiteral("closeButton"));
  close->setIcon(IxaIcons::icon(IxaIcon::close, c.secondary, 20));
  close->setIconSize(QSize(20, 20));
  close->setAutoRaise(true);
  close->setCursor(Qt::PointingHandCursor);
  close->setToolTip(QStringLiteral("Cerrar"));
  // Leaves without saving: picks and the typed name reach the profile only through _save().
  connect(close, &QToolButton::clicked, this, &QDialog::reject);
  row->addWidget(close, 0, Qt::AlignTop);
  return header;
}

QWidget* CompanySelectorDialog::_buildCredits() {
  const IxaShellStyle c = IxaShellStyle::forMode(_dark);
  auto* box = new QFrame;
  box->setObjectName(QStringLiteral("creditsBox"));
  // The #creditsBox selector confines the border and background to the frame. A rule without a
  // selector would be applied to the labels inside it too.
  box->setStyleSheet(QStringLiteral("#creditsBox { background: %1; border: 1px solid %2; border-radius: 14px; }")
                         .arg(IxaShellStyle::withAlpha(c.green, 22).name(QColor::HexArgb),
                              IxaShellStyle::withAlpha(c.green, 80).name(QColor::HexArgb)));
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(14, 12, 14, 12);
  layout->setSpacing(6);
  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  top->addWidget(iconLabel(IxaIcon::bolt, c.green, 18));
  top->addWidget(IxaShellStyle::plainLabel(QStringLiteral("Créditos IA"), IxaTheme::font(14, QFont::Bold), c.text), 1);
  // Set once while the dialog is built. Picks do not refresh it, and a balance that changes
  // meanwhile shows at the next opening.
  auto* balance = new QLabel(_state.creditsBadge());
  balance->setObjectName(QStringLiteral("creditsBadge"));
  balance->setTextFormat(Qt::PlainText);
  balance->setFont(IxaTheme::font(12.5, QFont::ExtraBold));
  balance->setStyleSheet(
      QStringLiteral("color: white; background: %1; border-radius: 10px; padding: 3px 10px;").arg(c.green.name()));
  top->addWidget(balance);
  layout->addLayout(top);
  auto* tariff =
      IxaShellStyle::plainLabel(CompanySelectorState::tariffLine(), IxaTheme::font(11.5, QFont::DemiBold), c.secondary);
  tariff->setObjectName(QStringLiteral("tariffLine"));
  layout->addWidget(tariff);
  return box;
}

// Replaces the whole list instead of patching one box, since a single pick can change two: going
// from one company to another unmarks the first box, its icon and its chip, and marks those of the
// second.
void CompanySelectorDialog::_rebuildCompanies() {
  // A pick made by the keys leaves them on the new row or chip of the same name: hidden at once,
  // the old ones hold them no longer, and the new ones are shown now to take them.
  const KeyboardPlace keys = KeyboardPlace::ofFocusIn(_companyScroll);
  // takeAt() hands over the layout item but not the widget it refers to, so each is disposed of
  // separately. The stretch added by the previous build comes out here too, as an item without a
  // widget.
  while (QLayoutItem* item = _companyLayout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      // The pick that led here may still be running inside a handler of this very row or chip.
      // Deleting it at once would destroy the callback in the middle of its call, so deletion
      // waits for the event loop.
      widget->deleteLater();
    }
    delete item;
  }
  for (const CompanyInfo& company : _state.companies()) {
    QWidget* box = _companyBox(company);
    _companyLayout->addWidget(box);
    box->show();
  }
  _companyLayout->addStretch(1);
  _fitCompanyList();
  // Comes last, when the new rows and chips exist, are shown and the list has its height.
  if (!keys.isEmpty()) keys.restore();
}

void CompanySelectorDialog::_fitCompanyList() {
  // As tall as the list at the dialog's width up to the cap; a scroll area alone would ask for a
  // sliver. Narrower, its names and chips wrap into more lines.
  const QMargins margins = layout()->contentsMargins();
  // The scroll bar's width is taken off whether or not the bar is showing, so its appearance does
  // not wrap the text into more lines than were measured. With the dialog 420 wide, side margins
  // of 22 and a bar of, say, 14, the list is measured at 420 - 22 - 22 - 14 = 362. The lower bound
  // of 1 keeps the width positive in a very narrow window.
  const int listWidth = std::max(1, width() - margins.left() - margins.right() -
                                        _companyScroll->verticalScrollBar()->sizeHint().width());
  // setFixedHeight() replaces the maximum set in the constructor, so the cap has to be applied
  // again here. Content 180 high gets 180 and needs no scrolling, while content 600 high gets 235
  // and scrolls.
  _companyScroll->setFixedHeight(std::min(kListMaxHeight, _companyLayout->totalHeightForWidth(listWidth)));
}

// Builds one company's box: a clickable row with its details, above a flow of establishment chips.
// The marks are read from the state at this moment and never updated afterwards, so whatever
// changes the state must call _rebuildCompanies() for it to be seen. The box has no parent until
// the caller adds it to the list's layout.
QWidget* CompanySelectorDialog::_companyBox(const CompanyInfo& company) {
  const IxaShellStyle c = IxaShellStyle::forMode(_dark);
  const bool selected = _state.isCompanySelected(company);
  auto* box = new QFrame;
  box->setObjectName(QStringLiteral("companyBox"));
  box->setProperty("selected", selected);
  box->setStyleSheet(QStringLiteral("#companyBox { background: %1; border: %2px solid %3; border-radius: 14px; }")
                         .arg(selected ? IxaShellStyle::withAlpha(c.green, 26).name(QColor::HexArgb) : c.card.name(),
                              selected ? QStringLiteral("2") : QStringLiteral("1"),
                              selected ? c.green.name() : c.cardBorder.name()));
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(12, 10, 12, 12);
  layout->setSpacing(8);

  // The company is captured by copy. The list walked in _rebuildCompanies() is a temporary that is
  // gone by the time the row is clicked, so a reference would dangle.
  auto* row = new TapArea([this, company] {
    _state.pickCompany(company);
    _rebuildCompanies();
  });
  // Names of their own: the keys on one stay on its successor when the list is built again.
  row->setObjectName(QStringLiteral("companyRow:%1").arg(company.id));
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->setSpacing(10);
  rowLayout->addWidget(
      iconLabel(selected ? IxaIcon::verified : IxaIcon::business, selected ? c.green : c.secondary, 22), 0,
      Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(IxaShellStyle::plainLabel(company.name, IxaTheme::font(14, QFont::Bold), c.text));
  texts->addWidget(IxaShellStyle::plainLabel(CompanySelectorState::companyDetail(company),
                                             IxaTheme::font(12, QFont::Medium), c.secondary));
  // Left out altogether when there is no address, so the box shows no blank line.
  if (!company.address.isEmpty()) {
    texts->addWidget(IxaShellStyle::plainLabel(company.address, IxaTheme::font(12, QFont::Normal), c.secondary));
  }
  rowLayout->addLayout(texts, 1);
  layout->addWidget(row);

  layout->addWidget(
      IxaShellStyle::plainLabel(QStringLiteral("Sucursales / Sedes:"), IxaTheme::font(11.5, QFont::Bold), c.secondary));
  auto* chips = new QWidget;
  auto* flow = new FlowLayout(chips, 6, 6);
  // There is at least one chip, because establishmentsOf() puts in a name of its own for a company
  // that lists none.
  for (const QString& establishment : CompanySelectorState::establishmentsOf(company)) {
    // Two companies may both list "Centro"; only the chip in the selected company's box is marked.
    const bool chosen = _state.isEstablishmentSelected(company, establishment);
    auto* chip = new IxaChip(chosen ? IxaIcon::check : IxaIcon::store, establishment);
    chip->setObjectName(QStringLiteral("establishmentChip:%1:%2").arg(company.id).arg(establishment));
    chip->setProperty("selected", chosen);
    chip->setColors(chosen ? IxaChip::Colors{Qt::white, c.green, c.green}
                           : IxaChip::Colors{c.text, c.page, c.fieldBorder});
    connect(chip, &IxaChip::clicked, this, [this, company, establishment] {
      // Sets the company along with the establishment, so a chip in another company's box switches
      // to that company without a tap on its row first.
      _state.pickEstablishment(company, establishment);
      _rebuildCompanies();
    });
    flow->addWidget(chip);
  }
  layout->addWidget(chips);
  return box;
}

QCoro::Task<void> CompanySelectorDialog::_save() {
  // The dialog may be destroyed while the save is awaited. The QPointer then turns null, whereas a
  // bare this would dangle, so nothing after the wait may use a member without checking it.
  QPointer<CompanySelectorDialog> self(this);
  // save() takes both arguments by value, so it still has its data if the dialog goes away while
  // it runs.
  co_await CompanySelectorState::save(_state.current(), _nameField->text());
  // Closed meanwhile by other means: not a second time.
  if (self && self->isVisible()) self->accept();
}

void CompanySelectorDialog::_signOut() {
  // Closes first and drops any unsaved picks. No member is used after this, since the logout goes
  // through the service's singleton.
  reject();
  // Runs on after the dialog is gone; the gate shows the login screen on the service's notice.
  ProfileService::instance().logout();
}
