/*
 * Lays out the sign-in page as a centred, scrollable column and keeps it in step with a form
 * controller. Input flows one way: the button or Enter passes the field texts to the controller,
 * which emits changed(), and _refresh() then copies its whole state back into the widgets. Theme
 * changes come separately from the profile service and end in the same _refresh(). Both update
 * methods use widgets made by the constructor and _buildCard(), so they may run only once
 * everything is built. When a message pushes the button down, an event filter and a deferred
 * scroll bring it back into view.
 */
#include "screens/login_screen.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QStyle>
#include <QVBoxLayout>

#include "models/mascot_records.h"
#include "screens/login_form_controller.h"
#include "services/session/profile_service.h"
#include "theme/ixa_theme.h"
#include "widgets/common/ixa_chip.h"
#include "widgets/common/ixa_icons.h"
#include "widgets/mascot/ixa_mascot_widget.h"
#include "widgets/common/ixa_progress_spinner.h"
#include "widgets/common/ixa_shell_style.h"
#include "widgets/update/ixa_update_dialog.h"

namespace {

constexpr int kColumnMaxWidth = 440;
// Room kept under the button when the page follows it into sight.
constexpr int kButtonInSightMargin = 24;
// fromRgba() reads 0xAARRGGBB, so the leading FF is the opacity, not part of the green.
const QColor kGreen = QColor::fromRgba(0xFF2A9D5C);

// Derives all three chip colours from one accent: the accent itself, then the same colour at alpha
// 26 and 90 of 255, about 10% and 35%.
IxaChip::Colors chipColors(const QColor& accent) {
  return {accent, IxaShellStyle::withAlpha(accent, 26), IxaShellStyle::withAlpha(accent, 90)};
}

QLabel* centred(QLabel* label) {
  label->setAlignment(Qt::AlignHCenter);
  return label;
}

}  // namespace

// The full-width sign-in button: a login icon and one elided line, or a white spinner while busy.
class IxaSignInButton : public QPushButton {
 public:
  explicit IxaSignInButton(QWidget* parent = nullptr)
      : QPushButton(QStringLiteral("Iniciar sesión"), parent),
        _spinner(new IxaProgressSpinner(20, 2, Qt::white, this)) {
    setObjectName(QStringLiteral("signInButton"));
    setFont(IxaTheme::font(16, QFont::Bold));
    setFixedHeight(52);
    setCursor(Qt::PointingHandCursor);
    _spinner->hide();
  }

  // Disabling the button is what blocks further clicks during a login. The spinner's visibility
  // doubles as the busy flag, which paintEvent() reads to leave out the icon and text.
  void setLoading(bool loading) {
    setEnabled(!loading);
    _spinner->setVisible(loading);
    update();
  }
  // isVisible() also needs every ancestor to be shown, so this is false while the screen is
  // hidden, even if a login is running.
  bool isLoading() const { return _spinner->isVisible(); }

 protected:
  void resizeEvent(QResizeEvent*) override {
    // The spinner is in no layout, so it has to be centred by hand each time the button's size
    // changes.
    _spinner->move((width() - _spinner->width()) / 2, (height() - _spinner->height()) / 2);
  }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = kGreen;
    // The disabled look is tested first and so wins over pressed and hovered: a busy button stays
    // dimmed even with the pointer on it.
    if (!isEnabled())
      fill.setAlpha(190);
    else if (isDown())
      fill = fill.darker(112);
    else if (underMouse())
      fill = fill.lighter(108);
    painter.setPen(hasFocus() ? QPen(IxaShellStyle::withAlpha(Qt::white, 150), 2) : Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
    if (_spinner->isVisible()) return;

    constexpr int kIcon = 20;
    constexpr int kGap = 8;
    // The 32 leaves 16 px free at each side. A button 392 wide has 392 - 32 - 20 - 8 = 332 px for
    // the text; if the line takes 110, the content is 138 wide and starts at x = 127.
    const int room = width() - 32 - kIcon - kGap;
    const QString line = fontMetrics().elidedText(text(), Qt::ElideRight, room);
    const int contentWidth = kIcon + kGap + fontMetrics().horizontalAdvance(line);
    const int left = (width() - contentWidth) / 2;
    painter.drawPixmap(left, (height() - kIcon) / 2,
                       IxaIcons::pixmap(IxaIcon::login, Qt::white, kIcon, devicePixelRatioF()));
    painter.setPen(Qt::white);
    painter.drawText(QRect(left + kIcon + kGap, 0, width() - left - kIcon - kGap, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, line);
  }

 private:
  IxaProgressSpinner* _spinner;
};

IxaLoginScreen::IxaLoginScreen(QWidget* parent) : QWidget(parent), _controller(new LoginFormController(this)) {
  setAutoFillBackground(true);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  _scroll = scroll;
  // Its fields and buttons take the keys and it scrolls to them; as a stop of its own it would
  // hold them unseen.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  outer->addWidget(scroll);

  // The page fills the viewport, so the stretches above and below centre the column.
  auto* page = new QWidget;
  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->setContentsMargins(20, 24, 20, 24);
  auto* column = new QWidget;
  column->setMaximumWidth(kColumnMaxWidth);
  // The column takes the width up to its maximum; the side stretches get what is left.
  auto* centreRow = new QHBoxLayout;
  centreRow->addStretch(1);
  centreRow->addWidget(column, 100);
  centreRow->addStretch(1);
  pageLayout->addStretch(1);
  pageLayout->addLayout(centreRow);
  pageLayout->addStretch(1);
  scroll->setWidget(page);
  // The viewport and page stay unpainted so that the screen's own background, set in
  // _applyTheme(), shows through. This must follow setWidget(), which turns the page's
  // autoFillBackground on.
  scroll->viewport()->setAutoFillBackground(false);
  page->setAutoFillBackground(false);

  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* chips = new QHBoxLayout;
  chips->setSpacing(8);
  _versionChip = new IxaChip(IxaIcon::bolt, QStringLiteral("Ixa IA v0.9.4"));
  _versionChip->setObjectName(QStringLiteral("versionChip"));
  _versionChip->setInteractive(false);
  _updateChip = new IxaChip(IxaIcon::update, QStringLiteral("Actualizar"));
  _updateChip->setObjectName(QStringLiteral("updateChip"));
  connect(_updateChip, &IxaChip::clicked, this, [this] { IxaUpdateDialog::show(this); });
  chips->addStretch(1);
  chips->addWidget(_versionChip);
  chips->addWidget(_updateChip);
  chips->addStretch(1);
  layout->addLayout(chips);
  layout->addSpacing(10);

  auto* mascot = new IxaMascotWidget(MascotState::idle, 175);
  layout->addWidget(mascot, 0, Qt::AlignHCenter);
  layout->addSpacing(6);

  _title =
      centred(IxaShellStyle::plainLabel(QStringLiteral("¡Hola! Soy Ixa"), IxaTheme::font(30, QFont::ExtraBold), {}));
  _subtitle = centred(IxaShellStyle::plainLabel(QStringLiteral("IXA • Intelligent eXecutive Advisor"),
                                                IxaTheme::font(14, QFont::Bold, 0.3), {}));
  _tagline = centred(IxaShellStyle::plainLabel(QStringLiteral("Guardián e Inteligencia de Negocios de Korvalis"),
                                               IxaTheme::font(13.5, QFont::Medium), {}));
  layout->addWidget(_title);
  layout->addSpacing(4);
  layout->addWidget(_subtitle);
  layout->addSpacing(4);
  layout->addWidget(_tagline);
  layout->addSpacing(24);
  layout->addWidget(_buildCard());

  connect(_controller, &LoginFormController::changed, this, &IxaLoginScreen::_refresh);
  // The service's signal also covers changes other than the theme, so restyling is skipped unless
  // the dark-mode flag differs from the one last applied.
  connect(&ProfileService::instance(), &ProfileService::changed, this, [this] {
    if (ProfileService::instance().isDarkMode() != _dark) _applyTheme();
  });
  _dark = ProfileService::instance().isDarkMode();
  _applyTheme();
  // The controller may already hold a sign-out notice from its own constructor, set before
  // changed() was connected here, so its state has to be read once without waiting for a signal.
  _refresh();
}

// Creates the card and fills the member pointers that _refresh() and _applyTheme() rely on. The
// card has no parent yet; it gets one when the caller adds it to the column's layout.
QWidget* IxaLoginScreen::_buildCard() {
  _card = new QFrame;
  _card->setObjectName(QStringLiteral("signInCard"));
  auto* layout = new QVBoxLayout(_card);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(0);

  _cardHeading = IxaShellStyle::plainLabel(QStringLiteral("Iniciar sesión"), IxaTheme::font(20, QFont::ExtraBold), {});
  _cardLine = IxaShellStyle::plainLabel(QStringLiteral("Ingresa con tu usuario y clave de Korvalis"),
                                        IxaTheme::font(13.5, QFont::Medium), {});
  layout->addWidget(_cardHeading);
  layout->addSpacing(4);
  layout->addWidget(_cardLine);
  layout->addSpacing(20);

  // Adds a caption, an input and a hidden-when-empty error line to the card in that order, and
  // hands the two labels back through the reference parameters. The error label's object name is
  // derived: "userField" gives "userFieldError".
  const auto field = [&](const QString& label, const QString& name, QLabel*& labelOut, QLabel*& errorOut) {
    labelOut = IxaShellStyle::plainLabel(label, IxaTheme::font(13, QFont::DemiBold), {});
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setFont(IxaTheme::font(15, QFont::Medium));
    edit->setFixedHeight(48);
    errorOut = IxaShellStyle::plainLabel(QString(), IxaTheme::font(12.5, QFont::DemiBold), {});
    errorOut->setObjectName(name + QStringLiteral("Error"));
    errorOut->setContentsMargins(4, 6, 0, 0);
    layout->addWidget(labelOut);
    layout->addSpacing(6);
    layout->addWidget(edit);
    layout->addWidget(errorOut);
    return edit;
  };
  _userField = field(QStringLiteral("Correo o Usuario"), QStringLiteral("userField"), _userLabel, _userError);
  _userField->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
  layout->addSpacing(14);
  _passwordField = field(QStringLiteral("Contraseña"), QStringLiteral("passwordField"), _passwordLabel, _passwordError);
  _userField->addAction(IxaIcons::icon(IxaIcon::person, kGreen, 24, true), QLineEdit::LeadingPosition);
  _passwordField->addAction(IxaIcons::icon(IxaIcon::lock, kGreen, 24, true), QLineEdit::LeadingPosition);
  // Starts with an empty icon because _refresh() picks it, by the password's visibility and the
  // theme. The two leading icons are a fixed green and need no update.
  _eye = _passwordField->addAction(QIcon(), QLineEdit::TrailingPosition);
  _eye->setObjectName(QStringLiteral("passwordVisibility"));
  connect(_eye, &QAction::triggered, _controller, &LoginFormController::toggleObscurePassword);

  // Each field reports its whole text on every change, so the mascot can look towards the typing.
  connect(_userField, &QLineEdit::textChanged, this, &IxaMascotWidget::notifyUserTyping);
  // notifyUserTyping is a static function, so no mascot pointer is needed; `this` is only the
  // context that ends the connection when the screen is destroyed.
  connect(_passwordField, &QLineEdit::textChanged, this, &IxaMascotWidget::notifyUserTyping);
  // setFocus is overloaded, and qOverload<>() selects the version without arguments. Enter here
  // moves on to the password; Enter there submits.
  connect(_userField, &QLineEdit::returnPressed, _passwordField, qOverload<>(&QWidget::setFocus));
  connect(_passwordField, &QLineEdit::returnPressed, this, &IxaLoginScreen::_submit);

  layout->addSpacing(16);
  _errorBox = new QFrame;
  _errorBox->setObjectName(QStringLiteral("errorBox"));
  auto* errorLayout = new QHBoxLayout(_errorBox);
  errorLayout->setContentsMargins(14, 12, 14, 12);
  errorLayout->setSpacing(10);
  _errorIcon = new QLabel;
  _errorIcon->setFixedSize(20, 20);
  _errorText = IxaShellStyle::plainLabel(QString(), IxaTheme::font(13.5, QFont::DemiBold), {});
  _errorText->setObjectName(QStringLiteral("errorText"));
  _errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
  errorLayout->addWidget(_errorIcon, 0, Qt::AlignTop);
  errorLayout->addWidget(_errorText, 1);
  layout->addWidget(_errorBox);
  layout->addSpacing(16);

  _button = new IxaSignInButton;
  // Placed anew whenever the page is laid out, with or without a message above it.
  _button->installEventFilter(this);
  connect(_button, &QPushButton::clicked, this, &IxaLoginScreen::_submit);
  layout->addWidget(_button);

  // Comes after both fields and the button were added to the card, since setTabOrder() needs its
  // two widgets in the same window. The calls form a chain, so their order matters: user,
  // password, button.
  setTabOrder(_userField, _passwordField);
  setTabOrder(_passwordField, _button);
  return _card;
}

void IxaLoginScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A widget can be shown many times, for example after being hidden. Only the first time moves
  // the focus, so later ones leave it where the user had it.
  if (_focusedOnce) return;
  _focusedOnce = true;
  _userField->setFocus(Qt::OtherFocusReason);
}

// Enter in the password field gets here even while the button is disabled; the controller's own
// loading check is what stops a second request. The returned task is not kept: a QCoro task starts
// at once and runs on without its handle.
void IxaLoginScreen::_submit() { _controller->submit(_userField->text(), _passwordField->text()); }

// Rewrites every state-dependent widget from the controller rather than tracking what changed, so
// it can be called at any time and repeatedly. It leaves the typed texts alone.
void IxaLoginScreen::_refresh() {
  const IxaShellStyle c = IxaShellStyle::forMode(_dark);
  const auto showError = [](QLabel* label, QLineEdit* field, const QString& text) {
    label->setText(text);
    label->setVisible(!text.isEmpty());
    field->setProperty("invalid", !text.isEmpty());
    // Qt does not re-evaluate style sheet rules when a dynamic property changes; without this
    // re-polish a rule that selects on "invalid" would keep the field's old look.
    field->style()->unpolish(field);
    field->style()->polish(field);
  };
  showError(_userError, _userField, _controller->userError());
  showError(_passwordError, _passwordField, _controller->passwordError());

  const bool obscure = _controller->obscurePassword();
  _passwordField->setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal);
  _eye->setIcon(IxaIcons::icon(obscure ? IxaIcon::visibilityOff : IxaIcon::visibility, c.secondary, 24, true));
  _eye->setToolTip(obscure ? QStringLiteral("Mostrar") : QStringLiteral("Ocultar"));

  const auto& message = _controller->message();
  _errorText->setText(message.value_or(QString()));
  _errorBox->setVisible(message.has_value());
  _button->setLoading(_controller->isLoading());
  // Asked for only with a message, so validator errors under the fields do not by themselves start
  // a scroll from here.
  if (message) _keepButtonInSight();
}

// Reacts to the button's moves, such as the layout shifting it when the message box appears or
// wraps onto more lines. The event is only observed and still reaches the button.
bool IxaLoginScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _button && event->type() == QEvent::Move) _keepButtonInSight();
  return QWidget::eventFilter(watched, event);
}

void IxaLoginScreen::_keepButtonInSight() {
  // Once the scroll area has taken the page's new size.
  QTimer::singleShot(0, this, [this] {
    // Checked when the timer fires, as the message may have gone since. isVisibleTo() asks whether
    // the box would show along with this screen, so it also holds before the screen itself is
    // visible, where isVisible() would be false.
    if (_errorBox->isVisibleTo(this)) _scroll->ensureWidgetVisible(_button, 0, kButtonInSightMargin);
  });
}

// Sets the palette first, then the style sheets, then the label colours, and finishes with
// _refresh(). It stores the flag in _dark, which _refresh() uses to choose its colours.
void IxaLoginScreen::_applyTheme() {
  _dark = ProfileService::instance().isDarkMode();
  const IxaShellStyle c = IxaShellStyle::forMode(_dark);
  QPalette pagePalette = palette();
  pagePalette.setColor(QPalette::Window, c.page);
  pagePalette.setColor(QPalette::WindowText, c.text);
  setPalette(pagePalette);

  _versionChip->setColors(chipColors(c.accent));
  _updateChip->setColors(chipColors(kGreen));
  // The id selector limits the rule to the card; a bare declaration would pass the background and
  // border on to the labels and fields inside it.
  _card->setStyleSheet(QStringLiteral("#signInCard { background: %1; border: 1px solid %2; border-radius: 20px; }")
                           .arg(c.card.name(), c.cardBorder.name()));
  c.styleField(_userField);
  c.styleField(_passwordField);

  // Plain name() writes #RRGGBB and would lose the transparency. HexArgb puts the alpha in front,
  // so alpha 22 comes out as #16 followed by the colour's six digits.
  _errorBox->setStyleSheet(QStringLiteral("#errorBox { background: %1; border: 1px solid %2; border-left: 4px solid %3;"
                                          " border-radius: 12px; }")
                               .arg(IxaShellStyle::withAlpha(c.error, 22).name(QColor::HexArgb),
                                    IxaShellStyle::withAlpha(c.error, 90).name(QColor::HexArgb), c.error.name()));
  _errorIcon->setPixmap(IxaIcons::pixmap(IxaIcon::error, c.error, 20, devicePixelRatioF()));
  // After the style sheets: re-polishing the card gives its labels back the palette they had before.
  IxaShellStyle::setTextColor(_title, c.text);
  IxaShellStyle::setTextColor(_subtitle, c.accent);
  IxaShellStyle::setTextColor(_tagline, c.secondary);
  IxaShellStyle::setTextColor(_cardHeading, c.text);
  IxaShellStyle::setTextColor(_cardLine, c.secondary);
  IxaShellStyle::setTextColor(_userLabel, c.secondary);
  IxaShellStyle::setTextColor(_passwordLabel, c.secondary);
  IxaShellStyle::setTextColor(_userError, c.error);
  IxaShellStyle::setTextColor(_passwordError, c.error);
  IxaShellStyle::setTextColor(_errorText, c.error);
  // The eye icon is a picture drawn in the theme's secondary colour, so it has to be made again
  // for the new theme.
  _refresh();
}
