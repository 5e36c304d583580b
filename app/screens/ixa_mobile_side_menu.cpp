/*
 * Builds a profile menu from plain widgets: a fixed head with the greeting and the credit balance,
 * then a scrolling list of rows, an appearance switch, an about block and the sign-out row. The
 * constructor and the profile service's change signal both lead to _rebuild, which compares the
 * values on show with the last ones and, if they differ, replaces the whole page instead of
 * patching labels. Row taps pass through _closingFirst, so the menu asks to be closed before the
 * action runs; the theme pills write straight to the profile service and ask for no closing.
 */
#include "screens/ixa_mobile_side_menu.h"

#include "services/assistant/ixa_agent_service.h"
#include "services/session/profile_service.h"
#include "theme/ixa_theme.h"
#include "widgets/common/ixa_cross_fade.h"
#include "widgets/common/ixa_icons.h"
#include "widgets/common/ixa_text_line.h"
#include "widgets/common/keyboard_place.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
// The accent in light mode. The selected theme pill's style sheet spells the same colour out as
// #2A9D5C, so a change here has to be made there too.
const QColor kGreen(0x2A, 0x9D, 0x5C);
const QColor kCyan(0x00, 0xE5, 0xFF);
const QColor kRed(0xEF, 0x44, 0x44);
constexpr int kSegmentFadeMs = 130;

// Edge of a row icon in pixels. With a left margin of 20 and a spacing of 14, row labels start at
// 20 + 21 + 14 = 55; the appearance and sign-out rows repeat these numbers to stay in line.
constexpr int kEntryIcon = 21;

// A monochrome icon in `color`: the accent and the status colours show on it.
QLabel* symbol(IxaIcon icon, const QColor& color, int size = kEntryIcon) {
  auto* label = new QLabel;
  label->setObjectName(QStringLiteral("entryIcon"));
  label->setFixedSize(size, size);
  label->setPixmap(IxaIcons::pixmap(icon, color, size));
  return label;
}

// A flat, full-width tappable row.
QPushButton* rowButton(const char* name) {
  // The button has no text of its own: callers lay an icon and a label over it. A push button's
  // size hint counts its own text and icon, not a layout set on it, so callers give it a minimum
  // height of 50.
  auto* button = new QPushButton;
  button->setObjectName(QLatin1String(name));
  button->setCursor(Qt::PointingHandCursor);
  button->setFlat(true);
  button->setStyleSheet(QStringLiteral("QPushButton{background:transparent; border:none; text-align:left;}"
                                       "QPushButton:hover{background:rgba(127,127,127,0.08);}"));
  return button;
}

QFrame* divider(const QColor& color) {
  auto* line = new QFrame;
  line->setFixedHeight(1);
  // The margin in the style sheet insets the painted line by 20 pixels on both sides while the
  // widget itself still fills the column.
  line->setStyleSheet(QStringLiteral("background:%1; margin:0 20px;").arg(IxaTextLine::css(color)));
  return line;
}
}  // namespace

IxaMobileSideMenu::IxaMobileSideMenu(Actions actions, QWidget* parent) : QWidget(parent), _actions(std::move(actions)) {
  setObjectName(QStringLiteral("sideMenu"));
  // A plain QWidget subclass paints a style sheet background only with this attribute; without it
  // the menu's colour and rounded corners would not show.
  setAttribute(Qt::WA_StyledBackground);
  _layout = new QVBoxLayout(this);
  _layout->setContentsMargins(0, 0, 0, 0);
  connect(&ProfileService::instance(), &ProfileService::changed, this, &IxaMobileSideMenu::_rebuild);
  // The signal reports later changes only, so the first page is built by hand.
  _rebuild();
}

// QString::number adds no thousands separator: 12500 becomes "12500 cr.".
QString IxaMobileSideMenu::creditChipText(qint64 balance) { return QString::number(balance) + QStringLiteral(" cr."); }

std::function<void()> IxaMobileSideMenu::_closingFirst(std::function<void()> action) {
  // The action is copied in when the row is built, so a row keeps the one it was given then.
  return [this, action = std::move(action)] {
    emit closeRequested();
    // An action left unset makes the row just close the menu; calling an empty std::function would
    // throw.
    if (action) action();
  };
}

QWidget* IxaMobileSideMenu::buildDrawerOption(const QColor& dividerColor, IxaIcon icon, const QColor& iconColor,
                                                      bool isDark, std::function<void()> onTap, const QString& label) {
  // Row and divider share one holder, so the caller adds a single widget and the divider goes away
  // with its row.
  auto* holder = new QWidget;
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The label is appended to this name, as in "drawerOption:Mis Archivos", so two rows need
  // different labels to be told apart.
  QPushButton* row = rowButton("drawerOption");
  // A name of its own: the keys on it stay on its successor when the menu is built again.
  row->setObjectName(row->objectName() + QLatin1Char(':') + label);
  // The visible label is a child widget and the button's own text is empty, so assistive tools get
  // the name from here.
  row->setAccessibleName(label);
  row->setMinimumHeight(50);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(20, 0, 16, 0);
  line->setSpacing(14);
  line->addWidget(symbol(icon, iconColor));
  const QColor ink = isDark ? QColor(Qt::white) : QColor(0x18, 0x1A, 0x1C);
  line->addWidget(IxaTextLine::make(label, 13.5, QFont::DemiBold, ink, true), 1);
  line->addWidget(symbol(IxaIcon::chevronRight, isDark ? QColor(255, 255, 255, 110) : QColor(0x94, 0xA3, 0xB8), 18));
  connect(row, &QPushButton::clicked, this, [onTap = std::move(onTap)] {
    if (onTap) onTap();
  });
  column->addWidget(row);
  // A fully transparent colour means no divider. The dark mode's divider has an alpha of 18 and is
  // still drawn.
  if (dividerColor.alpha() > 0) column->addWidget(divider(dividerColor));
  return holder;
}

QAbstractButton* IxaMobileSideMenu::buildThemeSegmentPill(IxaIcon icon, const QString& label, std::function<void()> onTap,
                                                          const QColor& unselectedColor, bool selected) {
  auto* pill = new QPushButton(label);
  pill->setIcon(IxaIcons::icon(icon, selected ? QColor(Qt::white) : unselectedColor, 14));
  pill->setIconSize(QSize(14, 14));
  pill->setCursor(Qt::PointingHandCursor);
  pill->setCheckable(true);
  pill->setChecked(selected);
  pill->setFont(IxaTheme::font(11.5, selected ? QFont::Bold : QFont::Medium));
  pill->setStyleSheet(selected ? QStringLiteral("QPushButton{color:white; background:#2A9D5C; border:none; border-radius:11px; padding:4px 10px;}")
                               : QStringLiteral("QPushButton{color:%1; background:transparent; border:none; border-radius:11px; padding:4px 10px;}")
                                     .arg(IxaTextLine::css(unselectedColor)));
  // A tap on the selected half still sets the mode: the setter plays its sound and tick again.
  connect(pill, &QPushButton::clicked, this, [pill, selected, onTap = std::move(onTap)] {
    // A click has already flipped the checkable button, so tapping the selected half would leave
    // it unchecked. The built state is put back first; a real change of mode appears through new
    // pills from _rebuild.
    pill->setChecked(selected);
    if (onTap) onTap();
  });
  return pill;
}

// The order matters here: compare first, then take the old segment's image, the focus and the
// scroll position while the old page is still in place, then swap the pages, and restore focus and
// scrolling once the new page is laid out.
void IxaMobileSideMenu::_rebuild() {
  ProfileService& service = ProfileService::instance();
  const bool isDark = service.isDarkMode();
  const UserProfile& user = service.profile();
  const QColor accent = isDark ? kCyan : kGreen;
  const QColor dividerColor = isDark ? QColor(255, 255, 255, 18) : QColor(0xF1, 0xF5, 0xF9);
  const QColor ink = isDark ? QColor(Qt::white) : QColor(0x18, 0x1A, 0x1C);
  const QColor muted = isDark ? QColor(255, 255, 255, 150) : QColor(0x6B, 0x72, 0x80);
  // A notification that changes nothing shown keeps the rows, so a press in progress is not lost.
  const QStringList shown{QString::number(isDark), user.friendlyUserName(), QString::number(user.creditsBalance),
                          user.company.name, user.currentEstablishment,
                          QString::number(IxaAgentService::instance().isCurrentUserTeamAdmin())};
  // A changeable value the page displays has to be in this list, or a change to it alone would
  // stop here. The test of _content lets the first build through.
  if (_content && shown == _shown) return;
  // A switch of mode fades the light/dark segment from its old half to the new one.
  QPixmap segmentsBefore;
  // Entry 0 is the dark flag as "0" or "1". Going from light to dark compares "0" with "1" and
  // grabs the old segment; a balance going from 120 to 95 changes entry 2 alone and leaves the
  // pixmap null.
  if (QWidget* old = _content ? _content->findChild<QWidget*>(QStringLiteral("themeSegments")) : nullptr;
      old && _shown.value(0) != shown.value(0))
    segmentsBefore = old->grab();
  _shown = shown;
  // Built again under the keys (a credits refresh, the appearance switch pressed from them), the
  // menu leaves them on the new control of the same name and its list where it was scrolled to.
  const KeyboardPlace keys = KeyboardPlace::ofFocusIn(this);
  const auto* oldScroller = _content ? _content->findChild<QScrollArea*>(QStringLiteral("menuScroller")) : nullptr;
  const int scrolled = oldScroller ? oldScroller->verticalScrollBar()->value() : 0;
  // The id selector confines the background and corners to the menu itself; a bare declaration
  // would pass down to its children.
  setStyleSheet(QStringLiteral("#sideMenu{background:%1; border-top-right-radius:24px; border-bottom-right-radius:24px;}")
                    .arg(isDark ? QStringLiteral("#181A1C") : QStringLiteral("#FFFFFF")));
  if (_content) {
    // Hidden at once, the old page gives up its place in the layout to the new one. Its deletion
    // waits for the event loop, because this may be running inside a click on one of its own
    // buttons.
    _content->hide();
    _content->deleteLater();
  }
  auto* page = new QWidget;
  _layout->addWidget(page);
  auto* pageColumn = new QVBoxLayout(page);
  pageColumn->setContentsMargins(0, 12, 0, 12);
  pageColumn->setSpacing(6);

  // Head.
  auto* back = new QPushButton;
  back->setObjectName(QStringLiteral("menuBack"));
  back->setToolTip(QStringLiteral("Volver"));
  back->setCursor(Qt::PointingHandCursor);
  back->setFixedSize(38, 38);
  back->setIcon(IxaIcons::icon(IxaIcon::arrowBack, ink, 22));
  back->setIconSize(QSize(22, 22));
  back->setStyleSheet(QStringLiteral("QPushButton{background:transparent; border:none; border-radius:19px;}"));
  connect(back, &QPushButton::clicked, this, &IxaMobileSideMenu::closeRequested);
  auto* backRow = new QHBoxLayout;
  backRow->setContentsMargins(10, 0, 10, 0);
  backRow->addWidget(back);
  backRow->addStretch(1);
  pageColumn->addLayout(backRow);
  auto* headRow = new QHBoxLayout;
  headRow->setContentsMargins(20, 0, 16, 6);
  headRow->setSpacing(10);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(1);
  titles->addWidget(IxaTextLine::make(QStringLiteral("Mi Perfil"), 18, QFont::ExtraBold, ink));
  QLabel* hello = IxaTextLine::make(QStringLiteral("Hola, ") + user.friendlyUserName(), 12.5, QFont::Medium, muted, true);
  hello->setObjectName(QStringLiteral("menuHello"));
  titles->addWidget(hello);
  headRow->addLayout(titles, 1);
  auto* chip = new QPushButton(creditChipText(user.creditsBalance));
  chip->setObjectName(QStringLiteral("creditChip"));
  chip->setIcon(IxaIcons::icon(IxaIcon::bolt, accent, 16));
  chip->setIconSize(QSize(16, 16));
  chip->setCursor(Qt::PointingHandCursor);
  chip->setFont(IxaTheme::font(12.5, QFont::ExtraBold));
  // The chip is tinted with the accent: alpha 26 of 255 is about 10 % for the fill, and 90 about
  // 35 % for the border.
  chip->setStyleSheet(QStringLiteral("QPushButton{color:%1; background:%2; border:1px solid %3; border-radius:14px; padding:5px 10px;}")
                          .arg(IxaTextLine::css(ink), IxaTextLine::css(QColor(accent.red(), accent.green(), accent.blue(), 26)),
                               IxaTextLine::css(QColor(accent.red(), accent.green(), accent.blue(), 90))));
  // The same action as the "Historial de Créditos" row further down.
  connect(chip, &QPushButton::clicked, this, _closingFirst(_actions.openCreditsHistory));
  headRow->addWidget(chip, 0, Qt::AlignVCenter);
  pageColumn->addLayout(headRow);
  pageColumn->addWidget(divider(dividerColor));

  // List.
  auto* scroller = new QScrollArea;
  // The next rebuild looks the scroller up by this name to read how far it was scrolled.
  scroller->setObjectName(QStringLiteral("menuScroller"));
  // Its rows take the keys and it scrolls to them; as a stop of its own it would hold them unseen.
  scroller->setFocusPolicy(Qt::NoFocus);
  scroller->setFrameShape(QFrame::NoFrame);
  // The list follows the viewport's width, which suits the horizontal bar being switched off.
  scroller->setWidgetResizable(true);
  scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget{background:transparent;}"
                                        "QScrollBar:vertical{width:4px; background:transparent; margin:0;}"
                                        "QScrollBar::handle:vertical{background:rgba(127,127,127,0.35); border-radius:2px;}"
                                        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical{height:0;}"));
  // From here on _content means the new page, and the next rebuild searches it for the segment and
  // the scroller.
  _content = page;
  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("menuList"));
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 4, 0, 4);
  column->setSpacing(0);
  const auto section = [&](const QString& title, int topGap) {
    column->addSpacing(topGap);
    QLabel* label = IxaTextLine::make(title, 11, QFont::ExtraBold, muted);
    label->setContentsMargins(20, 4, 20, 4);
    column->addWidget(label);
  };
  section(QStringLiteral("Mi cuenta"), 6);
  column->addWidget(buildDrawerOption(dividerColor, IxaIcon::store, accent, isDark, _closingFirst(_actions.openCompanySelector),
                    QStringLiteral("Cambiar Empresa o Sucursal")));
  column->addWidget(buildDrawerOption(dividerColor, IxaIcon::folder, accent, isDark, _closingFirst(_actions.openCloudHub), QStringLiteral("Mis Archivos")));
  column->addWidget(buildDrawerOption(dividerColor, IxaIcon::insights, accent, isDark, _closingFirst(_actions.openCatalogue),
                    QStringLiteral("Consultas Rápidas")));
  column->addWidget(buildDrawerOption(dividerColor, IxaIcon::chat, accent, isDark, _closingFirst(_actions.openChat),
                    QStringLiteral("Conversación Completa")));
  column->addWidget(buildDrawerOption(dividerColor, IxaIcon::history, accent, isDark, _closingFirst(_actions.openCreditsHistory),
                    QStringLiteral("Historial de Créditos")));
  // Unlike the other rows, this reads the action from _actions at the time of the tap; the step is
  // fixed when the row is built.
  const auto studio = [this](int step) {
    return _closingFirst([this, step] {
      if (_actions.openStudio) _actions.openStudio(step);
    });
  };
  column->addWidget(buildDrawerOption(dividerColor, IxaIcon::groups, accent, isDark, studio(0), QStringLiteral("Equipo, Grupos y Ojos de IXA")));
  section(QStringLiteral("Ajustes"), 18);

  auto* appearance = new QWidget;
  appearance->setObjectName(QStringLiteral("appearanceRow"));
  auto* appearanceLine = new QHBoxLayout(appearance);
  appearanceLine->setContentsMargins(20, 8, 16, 8);
  appearanceLine->setSpacing(14);
  appearanceLine->addWidget(symbol(isDark ? IxaIcon::darkMode : IxaIcon::lightMode, accent));
  appearanceLine->addWidget(IxaTextLine::make(QStringLiteral("Apariencia"), 13.5, QFont::DemiBold, ink), 1);
  auto* segments = new QFrame;
  // The name serves both the style sheet's selector and the next rebuild, which finds the segment
  // by it to grab its image.
  segments->setObjectName(QStringLiteral("themeSegments"));
  segments->setStyleSheet(QStringLiteral("#themeSegments{background:%1; border-radius:13px;}")
                              .arg(isDark ? IxaTextLine::css(QColor(255, 255, 255, 20)) : QStringLiteral("#F1F5F9")));
  auto* segmentLine = new QHBoxLayout(segments);
  segmentLine->setContentsMargins(2, 2, 2, 2);
  segmentLine->setSpacing(2);
  // The two pills get !isDark and isDark, so exactly one is built as selected.
  QAbstractButton* light = buildThemeSegmentPill(IxaIcon::lightMode, QStringLiteral("Claro"),
                                                 [] { ProfileService::instance().setDarkMode(false); }, muted, !isDark);
  light->setObjectName(QStringLiteral("themeLight"));
  QAbstractButton* dark = buildThemeSegmentPill(IxaIcon::darkMode, QStringLiteral("Oscuro"),
                                                [] { ProfileService::instance().setDarkMode(true); }, muted, isDark);
  dark->setObjectName(QStringLiteral("themeDark"));
  segmentLine->addWidget(light);
  segmentLine->addWidget(dark);
  appearanceLine->addWidget(segments);
  // The image is null unless the mode has just changed.
  IxaCrossFade::start(segments, segmentsBefore, kSegmentFadeMs);
  column->addWidget(appearance);
  column->addWidget(divider(dividerColor));

  column->addWidget(buildDrawerOption(dividerColor, IxaIcon::update, accent, isDark, _closingFirst(_actions.openUpdate),
                    QStringLiteral("Actualizar App y Sincronizar")));
  // The same flag is the last entry of the compared list, so a role gained or lost shows at the
  // next profile change.
  if (IxaAgentService::instance().isCurrentUserTeamAdmin()) {
    column->addWidget(buildDrawerOption(dividerColor, IxaIcon::visibility, accent, isDark, studio(1), QStringLiteral("Color y Brillo de Ojos de IXA")));
    // The last row before the about block passes a transparent colour to go without a divider.
    column->addWidget(buildDrawerOption(Qt::transparent, IxaIcon::bolt, accent, isDark, studio(2),
                      QStringLiteral("Automatización y Rutinas (@ixa)")));
  }
  column->addSpacing(10);
  auto* about = new QFrame;
  about->setObjectName(QStringLiteral("aboutBlock"));
  about->setStyleSheet(QStringLiteral("#aboutBlock{background:%1;}").arg(isDark ? QStringLiteral("#131C2E") : QStringLiteral("#F5F6F8")));
  auto* aboutLines = new QVBoxLayout(about);
  aboutLines->setContentsMargins(20, 12, 20, 12);
  aboutLines->setSpacing(3);
  aboutLines->addWidget(IxaTextLine::make(QStringLiteral("IXA • Intelligent eXecutive Advisor"), 12, QFont::Bold, ink));
  aboutLines->addWidget(IxaTextLine::make(QStringLiteral("Versión Ixa: 0.9.4"), 11, QFont::Medium, muted));
  QLabel* company = IxaTextLine::make(QStringLiteral("Empresa: ") + user.company.name, 11, QFont::Medium, muted, true);
  company->setObjectName(QStringLiteral("aboutCompany"));
  aboutLines->addWidget(company);
  QLabel* establishment = IxaTextLine::make(QStringLiteral("Sucursal: ") + user.currentEstablishment, 11, QFont::Medium, muted, true);
  establishment->setObjectName(QStringLiteral("aboutEstablishment"));
  aboutLines->addWidget(establishment);
  aboutLines->addWidget(IxaTextLine::make(QStringLiteral("Korvalis Cloud"), 11, QFont::Medium, muted));
  column->addWidget(about);

  // Built by hand instead of with buildDrawerOption: it is red and bold and has neither chevron
  // nor divider.
  QPushButton* logout = rowButton("logoutRow");
  logout->setMinimumHeight(50);
  auto* logoutLine = new QHBoxLayout(logout);
  logoutLine->setContentsMargins(20, 0, 16, 0);
  logoutLine->setSpacing(14);
  logoutLine->addWidget(symbol(IxaIcon::logout, kRed));
  logoutLine->addWidget(IxaTextLine::make(QStringLiteral("Cerrar Sesión"), 13.5, QFont::Bold, kRed), 1);
  // The request to close goes out before the sign-out starts.
  connect(logout, &QPushButton::clicked, this, _closingFirst([] { ProfileService::instance().logout(); }));
  column->addWidget(logout);
  // Takes up the spare height when the list is shorter than the viewport, so the rows keep their
  // height and stay at the top.
  column->addStretch(1);

  // Set after the list has its layout, as QScrollArea requires; the scroll area then owns the
  // list.
  scroller->setWidget(list);
  pageColumn->addWidget(scroller, 1);
  // With no focus to hand back and the list at its top, the layout can wait for its normal pass.
  if (keys.isEmpty() && scrolled == 0) return;
  // Shown and laid out now: a control not shown yet cannot take the keys, and the list scrolls
  // only as far as it is long.
  page->show();
  // Without this the scroll bar would have no proper range yet and would clamp the value. If the
  // new list is shorter, the value stops at its new maximum.
  _layout->activate();
  scroller->verticalScrollBar()->setValue(scrolled);
  // When the focus cannot be restored to a control, the menu takes it itself, so the keys stay
  // within the menu.
  if (!keys.isEmpty() && !keys.restore()) setFocus(Qt::OtherFocusReason);
}
