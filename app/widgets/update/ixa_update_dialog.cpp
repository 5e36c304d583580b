#include "widgets/update/ixa_update_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScopeGuard>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/number_text.h"
#include "core/running_system.h"
#include "services/session/profile_service.h"
#include "services/update/ixa_update_service.h"
#include "theme/ixa_theme.h"
#include "widgets/common/fresh_control_guard.h"
#include "widgets/common/ixa_icons.h"
#include "widgets/common/ixa_modal.h"
#include "widgets/common/ixa_progress_spinner.h"
#include "widgets/common/ixa_shell_style.h"

namespace {

constexpr int kWidth = 440;
constexpr int kRadius = 20;
constexpr int kBodyMaxHeight = 360;
// What the body keeps of its height where the window is too short for all of it.
constexpr int kBodyLeastHeight = 72;
// Below this height of room the header and the buttons draw closer, so the body keeps several
// lines to read between them.
constexpr int kShortRoom = 440;
const QColor kGreenTop(0x2A, 0x9D, 0x5C);
const QColor kGreenBottom(0x1E, 0x7A, 0x46);
const QColor kAmber(0xD9, 0x77, 0x06);
const QColor kRed(0xDC, 0x26, 0x26);

using UiState = IxaUpdateDialogState::UiState;

class HeaderBand : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, kGreenTop);
    gradient.setColorAt(1, kGreenBottom);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, kRadius), kRadius, kRadius);
    painter.setClipRect(rect());
    painter.fillPath(path, gradient);
  }
};

// The body's scroll area asks for the body's whole height up to the cap, and gives way down to a
// few lines where the window is too short for it; only then, or beyond the cap, is there a bar (a
// bar kept where all fits would narrow the body and make it taller still).
class BodyScroll : public QScrollArea {
 public:
  void setWhole(int height) {
    _whole = height;
    const int asked = std::min(height, kBodyMaxHeight);
    setMinimumHeight(std::min(asked, kBodyLeastHeight));
    setMaximumHeight(asked);
    fitBar();
    updateGeometry();
  }
  QSize sizeHint() const override { return {QScrollArea::sizeHint().width(), maximumHeight()}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    fitBar();
    QScrollArea::resizeEvent(event);
  }

 private:
  void fitBar() { setVerticalScrollBarPolicy(_whole > height() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff); }

  int _whole = 0;
};

QLabel* iconLabel(IxaIcon icon, const QColor& color, int size) {
  auto* label = new QLabel;
  label->setFixedSize(size, size);
  label->setPixmap(IxaIcons::pixmap(icon, color, size));
  return label;
}

QLabel* named(QLabel* label, const char* name) {
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

// A rounded box in a tint of `tone` with an icon beside its lines; `compact`, without the icon and
// closer to its lines, so a short window keeps room for what follows it.
QFrame* toneBox(const QColor& tone, IxaIcon icon, const QList<QLabel*>& lines, bool compact, bool centred = false) {
  auto* box = new QFrame;
  box->setObjectName(QStringLiteral("toneBox"));
  box->setStyleSheet(QStringLiteral("#toneBox { background: %1; border: 1px solid %2; border-radius: 14px; }")
                         .arg(IxaShellStyle::withAlpha(tone, 28).name(QColor::HexArgb),
                              IxaShellStyle::withAlpha(tone, 110).name(QColor::HexArgb)));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(compact ? QMargins(12, 8, 12, 8) : QMargins(14, 12, 14, 12));
  row->setSpacing(12);
  if (!compact) row->addWidget(iconLabel(icon, tone, 26), 0, centred ? Qt::AlignVCenter : Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  for (QLabel* line : lines) {
    if (centred) line->setAlignment(Qt::AlignCenter);
    texts->addWidget(line);
  }
  row->addLayout(texts, 1);
  return box;
}

QPushButton* footerButton(const QString& text, const char* name, bool filled, const IxaShellStyle& c, bool compact,
                          std::optional<IxaIcon> icon = std::nullopt) {
  auto* button = new QPushButton(text);
  button->setObjectName(QString::fromLatin1(name));
  button->setFont(IxaTheme::font(14, QFont::Bold));
  button->setFixedHeight(compact ? 36 : 42);
  button->setCursor(Qt::PointingHandCursor);
  // Each state's buttons take the place of the last ones, under the pointer that just clicked.
  FreshControlGuard::watch(button);
  const QColor fore = filled ? QColor(Qt::white) : c.text;
  if (icon) {
    button->setIcon(IxaIcons::icon(*icon, fore, 18));
    button->setIconSize(QSize(18, 18));
  }
  button->setStyleSheet(
      (filled ? QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px; padding: 0 %4px; }"
                               "QPushButton:hover { background: %2; }"
                               "QPushButton:focus { border: 2px solid %3; }")
                    .arg(c.green.name(), c.green.lighter(108).name(), c.green.darker(130).name())
              : QStringLiteral("QPushButton { background: transparent; color: %1; border: 1.5px solid %2;"
                               " border-radius: 12px; padding: 0 %4px; }"
                               "QPushButton:hover, QPushButton:focus { background: %3; }")
                    .arg(c.text.name(), c.fieldBorder.name(), IxaShellStyle::withAlpha(c.text, 18).name(QColor::HexArgb)))
          .arg(compact ? 10 : 16));
  return button;
}

}  // namespace

QCoro::Task<void> IxaUpdateDialog::show(QWidget* context) {
  co_await IxaModal::runOverBackdrop(new IxaUpdateDialog, context, IxaOverlaySheet::Edge::centre);
}

IxaUpdateDialog::IxaUpdateDialog(QWidget* parent)
    : QDialog(parent), _state(new IxaUpdateDialogState(this)), _dark(ProfileService::instance().isDarkMode()) {
  const IxaShellStyle c = IxaShellStyle::forMode(_dark);
  setObjectName(QStringLiteral("ixaUpdateDialog"));
  setWindowTitle(QStringLiteral("Actualización de IXA"));
  setWindowFlag(Qt::FramelessWindowHint);
  setAttribute(Qt::WA_TranslucentBackground);
  // Narrower in a narrow window: the body wraps into more lines and scrolls sooner.
  setMaximumWidth(kWidth);
  resize(kWidth, height());
  QPalette palette = (_dark ? IxaTheme::darkTheme() : IxaTheme::lightTheme()).palette();
  palette.setColor(QPalette::Window, c.page);
  palette.setColor(QPalette::WindowText, c.text);
  setPalette(palette);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(_buildHeader());

  _scroll = new BodyScroll;
  _scroll->setObjectName(QStringLiteral("updateBody"));
  // Its buttons take the keys; as a stop of its own it would hold them unseen.
  _scroll->setFocusPolicy(Qt::NoFocus);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setWidgetResizable(true);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->viewport()->setAutoFillBackground(false);
  layout->addWidget(_scroll);

  auto* footerBand = new QWidget;
  _footer = new QBoxLayout(QBoxLayout::LeftToRight, footerBand);
  layout->addWidget(footerBand);

  connect(_state, &IxaUpdateDialogState::changed, this, &IxaUpdateDialog::_rebuild);
  _rebuild();
  _state->_checkUpdatesAndSync();
}

void IxaUpdateDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const IxaShellStyle c = IxaShellStyle::forMode(_dark);
  painter.setPen(QPen(c.cardBorder, 1));
  painter.setBrush(c.page);
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

QWidget* IxaUpdateDialog::_buildHeader() {
  auto* header = new HeaderBand;
  header->setObjectName(QStringLiteral("updateHeader"));
  auto* row = _headerRow = new QHBoxLayout(header);
  row->setSpacing(14);

  _badge = new QLabel;
  _badge->setObjectName(QStringLiteral("updateBadge"));
  _badge->setFixedSize(48, 48);
  _badge->setAlignment(Qt::AlignCenter);
  _badge->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 46); border-radius: 24px;"));
  row->addWidget(_badge, 0, Qt::AlignVCenter);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  _title = named(IxaShellStyle::plainLabel({}, IxaTheme::font(18, QFont::ExtraBold), Qt::white), "updateTitle");
  texts->addWidget(_title);
  texts->addWidget(named(IxaShellStyle::plainLabel(QStringLiteral("Versión instalada: v") + IxaUpdateService::currentVersion() +
                                                       QStringLiteral(" (Build ") +
                                                       QString::number(IxaUpdateService::currentBuild) +
                                                       QStringLiteral(") · ") + RunningSystem::name(),
                                                   IxaTheme::font(12.5, QFont::Medium), QColor(255, 255, 255, 220)),
                         "updateSubtitle"));
  row->addLayout(texts, 1);

  _cross = new QToolButton;
  _cross->setObjectName(QStringLiteral("updateDialogCross"));
  _cross->setIcon(IxaIcons::icon(IxaIcon::close, Qt::white, 20));
  _cross->setIconSize(QSize(20, 20));
  _cross->setAutoRaise(true);
  _cross->setCursor(Qt::PointingHandCursor);
  _cross->setToolTip(QStringLiteral("Cerrar"));
  connect(_cross, &QToolButton::clicked, this, &QDialog::reject);
  row->addWidget(_cross, 0, Qt::AlignTop);
  return header;
}

void IxaUpdateDialog::_rebuild() {
  // While the download runs only its figures change: the bar keeps moving instead of being rebuilt.
  const int shape = int(_state->uiState) * 4 + (_state->offersNewer() ? 1 : 0) + (_state->installerVerified ? 2 : 0);
  const bool progressShown = _state->uiState == UiState::downloading || _state->uiState == UiState::installing;
  if (shape == _shape && progressShown) {
    _refreshProgress();
    return;
  }
  _shape = shape;
  _compact = _shortRoom();
  _headerRow->setContentsMargins(_compact ? QMargins(18, 8, 12, 8) : QMargins(20, 18, 14, 18));
  _badge->setVisible(!_compact);
  _footer->setContentsMargins(_compact ? QMargins(18, 4, 18, 10) : QMargins(22, 6, 22, 20));
  _footer->setSpacing(_compact ? 6 : 10);
  const bool upToDate = _state->upToDate();
  _badge->setPixmap(IxaIcons::pixmap(upToDate ? IxaIcon::verified : IxaIcon::update, Qt::white, 26));
  _title->setText(upToDate ? QStringLiteral("¡IXA está actualizado!") : QStringLiteral("Actualización de IXA"));
  _cross->setVisible(_state->uiState != UiState::downloading);

  _scroll->setWidget(_buildUpdateSection());
  _fitBody();
  _buildFooter();
  _fitFooter();
  _fitHeight();
}

void IxaUpdateDialog::_fitHeight() {
  // Laid out now, not at the next pass of events: the height asked, and the frame drawn next, hold
  // the footer as it now stands.
  _footer->activate();
  // The height its content asks, within the window it lies in: in a short window the body scrolls
  // in the room the header and the buttons leave.
  const int asked = sizeHint().height();
  resize(width(), isWindow() ? asked : std::min(asked, IxaOverlaySheet::room(parentWidget()->size(), IxaOverlaySheet::Edge::centre).height()));
  layout()->activate();
  if (!isWindow()) {
    // Placed again now for its new height, so no frame shows it reaching past the window.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(parentWidget(), &request);
  }
}

void IxaUpdateDialog::_fitBody() {
  if (QWidget* body = _scroll->widget()) {
    body->ensurePolished();
    static_cast<BodyScroll*>(_scroll)->setWhole(body->heightForWidth(std::min(width(), kWidth)));
  }
}

bool IxaUpdateDialog::_shortRoom() const {
  return !isWindow() && IxaOverlaySheet::room(parentWidget()->size(), IxaOverlaySheet::Edge::centre).height() < kShortRoom;
}

void IxaUpdateDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (_shortRoom() != _compact) {
    // The window crossed the short height: every band is laid out again for it.
    _shape = -1;
    _rebuild();
    return;
  }
  if (event->size().width() != event->oldSize().width()) {
    _fitBody();
    // Stacked or side by side, the buttons take another height.
    if (_fitFooter()) _fitHeight();
  }
}

bool IxaUpdateDialog::_fitFooter() {
  // Side by side while the buttons fit the dialog's width, one above the other where they do not.
  const QMargins margins = _footer->contentsMargins();
  int row = margins.left() + margins.right();
  int buttons = 0;
  for (int i = 0; i < _footer->count(); ++i) {
    if (QWidget* button = _footer->itemAt(i)->widget()) row += button->sizeHint().width() + (buttons++ ? _footer->spacing() : 0);
  }
  const QBoxLayout::Direction direction = row > width() ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
  if (direction == _footer->direction()) return false;
  _footer->setDirection(direction);
  return true;
}

QWidget* IxaUpdateDialog::_buildUpdateSection() {
  const IxaShellStyle c = IxaShellStyle::forMode(_dark);
  const IxaUpdateDialogState& s = *_state;
  auto* body = new QWidget;
  body->setAutoFillBackground(false);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(_compact ? QMargins(18, 10, 18, 8) : QMargins(22, 20, 22, 14));
  layout->setSpacing(_compact ? 6 : 10);

  // In a short window the changelog's first lines show before any scrolling.
  const auto changelog = [&](const QString& heading) {
    if (!_compact) layout->addSpacing(4);
    layout->addWidget(IxaShellStyle::plainLabel(heading, IxaTheme::font(13.5, QFont::Bold), c.text));
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("changelogBox"));
    box->setStyleSheet(QStringLiteral("#changelogBox { background: %1; border-radius: 12px; }")
                           .arg(c.dark ? QStringLiteral("#26292D") : QStringLiteral("#F3F4F6")));
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(_compact ? QMargins(12, 8, 12, 8) : QMargins(14, 12, 14, 12));
    inner->addWidget(named(IxaShellStyle::plainLabel(s.info ? s.info->changelog : QString(),
                                                     IxaTheme::font(13, QFont::Medium), c.text),
                           "updateChangelog"));
    layout->addWidget(box);
  };

  switch (s.uiState) {
    case UiState::checking: {
      layout->addSpacing(10);
      auto* spinner = new IxaProgressSpinner(36, 3.5, c.green);
      spinner->setObjectName(QStringLiteral("updateSpinner"));
      layout->addWidget(spinner, 0, Qt::AlignHCenter);
      auto* status = named(IxaShellStyle::plainLabel(s.statusText, IxaTheme::font(13.5, QFont::Medium), c.secondary),
                           "updateStatus");
      status->setAlignment(Qt::AlignCenter);
      layout->addWidget(status);
      layout->addSpacing(10);
      break;
    }
    case UiState::ready: {
      const IxaUpdateInfo& info = *s.info;
      if (info.isNewer) {
        layout->addWidget(toneBox(
            kAmber, IxaIcon::newReleases,
            {named(IxaShellStyle::plainLabel(QStringLiteral("¡Nueva versión v") + info.shownVersion() + QStringLiteral(" disponible!"),
                                             IxaTheme::font(15, QFont::ExtraBold), c.dark ? kAmber.lighter(140) : kAmber.darker(120)),
                   "updateOfferLine"),
             named(IxaShellStyle::plainLabel(QStringLiteral("Instalador ") + RunningSystem::installer() + QStringLiteral(" (~") +
                                                 IxaUpdateDialogState::_formatBytes(info.sizeBytes) +
                                                 QStringLiteral(") · Fecha: ") + info.releaseDate,
                                             IxaTheme::font(12.5, QFont::Medium), c.secondary),
                   "updateOfferDetail")},
            _compact));
        changelog(QStringLiteral("Novedades de la nueva versión:"));
      } else {
        const ProfileService& profiles = ProfileService::instance();
        const UserProfile& profile = profiles.profile();
        QList<QLabel*> lines{named(IxaShellStyle::plainLabel(QStringLiteral("Ya tienes la última versión instalada (v") +
                                                                  IxaUpdateService::currentVersion() + QStringLiteral(")"),
                                                              IxaTheme::font(15, QFont::ExtraBold), c.green),
                                    "updateOfferLine")};
        // Signed out, nothing is synchronised and no establishment is the user's.
        if (profiles.isAuthenticated()) {
          lines.append(named(IxaShellStyle::plainLabel(QStringLiteral("Sincronización automática activa con ") +
                                                           profile.currentEstablishment + QStringLiteral(" (") +
                                                           profile.company.name +
                                                           QStringLiteral("). Tus ventas, caja y sucursales se actualizan "
                                                                          "solos al preguntar."),
                                                       IxaTheme::font(12.5, QFont::Medium), c.secondary),
                             "updateOfferDetail"));
        }
        layout->addWidget(toneBox(c.green, IxaIcon::checkCircle, lines, _compact));
        changelog(QStringLiteral("Novedades incluidas en tu versión actual:"));
      }
      break;
    }
    case UiState::downloading:
    case UiState::installing: {
      auto* top = new QHBoxLayout;
      _status = named(IxaShellStyle::plainLabel({}, IxaTheme::font(13.5, QFont::DemiBold), c.text), "updateStatus");
      top->addWidget(_status, 1);
      _percent = named(IxaShellStyle::plainLabel({}, IxaTheme::font(14, QFont::ExtraBold), c.green), "updatePercent");
      _percent->setWordWrap(false);
      top->addWidget(_percent, 0, Qt::AlignTop);
      layout->addLayout(top);

      _bar = new QProgressBar;
      _bar->setObjectName(QStringLiteral("updateProgress"));
      _bar->setFixedHeight(10);
      _bar->setTextVisible(false);
      _bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 5px; }"
                                         "QProgressBar::chunk { background: %2; border-radius: 5px; }")
                              .arg(IxaShellStyle::withAlpha(c.green, 40).name(QColor::HexArgb), c.green.name()));
      layout->addWidget(_bar);

      auto* bottom = new QHBoxLayout;
      _bytes = named(IxaShellStyle::plainLabel({}, IxaTheme::font(12.5, QFont::Medium), c.secondary), "updateBytes");
      bottom->addWidget(_bytes, 1);
      _speed = named(IxaShellStyle::plainLabel({}, IxaTheme::font(12.5, QFont::Bold), c.secondary), "updateSpeed");
      _speed->setWordWrap(false);
      bottom->addWidget(_speed);
      layout->addLayout(bottom);
      _refreshProgress();
      break;
    }
    case UiState::error:
      layout->addWidget(toneBox(kRed, IxaIcon::error,
                                {named(IxaShellStyle::plainLabel(s.errorMessage.value_or(QString()),
                                                                 IxaTheme::font(13.5, QFont::DemiBold),
                                                                 c.dark ? kRed.lighter(150) : kRed.darker(115)),
                                       "updateError")},
                                _compact, true));
      break;
  }
  return body;
}

void IxaUpdateDialog::_refreshProgress() {
  const IxaUpdateDialogState& s = *_state;
  _status->setText(s.statusText);
  _percent->setText(NumberText::fixed(s.progress * 100, 0) + QStringLiteral("%"));
  // While the signature is checked the download's figures say nothing of it: the bar moves without
  // a value, as it does without a fraction yet.
  const bool checking = s.uiState == UiState::installing && !s.installerVerified;
  _percent->setVisible(!checking);
  if (s.progress > 0 && !checking) {
    _bar->setRange(0, 1000);
    _bar->setValue(int(std::lround(s.progress * 1000)));
  } else {
    _bar->setRange(0, 0);
  }
  _bytes->setText(IxaUpdateDialogState::_formatBytes(s.receivedBytes) + QStringLiteral(" de ") +
                  IxaUpdateDialogState::_formatBytes(s.totalBytes));
  _speed->setText(s.speedText);
  _speed->setVisible(!s.speedText.isEmpty());
}

void IxaUpdateDialog::_buildFooter() {
  // The clicked button may hold the keyboard focus; hidden, it would pass the focus on outside the
  // dialog and Escape would no longer reach it. The dialog keeps it.
  if (QWidget* focused = QApplication::focusWidget(); focused && _footer->parentWidget()->isAncestorOf(focused)) {
    setFocus(Qt::OtherFocusReason);
  }
  while (QLayoutItem* item = _footer->takeAt(0)) {
    // Possibly the button being clicked: gone from sight now, deleted once its click is over.
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  // Shown now, not when the event loop next runs, so the footer never stands empty.
  const auto showAll = qScopeGuard([this] {
    for (int i = 0; i < _footer->count(); ++i) {
      if (QWidget* widget = _footer->itemAt(i)->widget()) widget->show();
    }
  });
  const IxaShellStyle c = IxaShellStyle::forMode(_dark);
  const auto add = [&](QPushButton* button, auto&& onClick) {
    connect(button, &QPushButton::clicked, this, onClick);
    _footer->addWidget(button);
  };
  const auto close = [this] { reject(); };
  switch (_state->uiState) {
    case UiState::checking:
      _footer->addStretch(1);
      add(footerButton(QStringLiteral("Cerrar"), "updateDialogClose", false, c, _compact), close);
      break;
    case UiState::ready:
      _footer->addStretch(1);
      if (_state->offersNewer()) {
        add(footerButton(QStringLiteral("Más tarde"), "updateDialogLater", false, c, _compact), close);
        add(footerButton(RunningSystem::withInstallerExtension(QStringLiteral("Actualizar a v") + _state->info->shownVersion()),
                         "updateDialogInstall", true, c, _compact, IxaIcon::download),
            [this] { _state->_startApkDownloadAndInstall(); });
      } else {
        add(footerButton(QStringLiteral("Entendido, todo al día"), "updateDialogDone", true, c, _compact, IxaIcon::check), close);
      }
      break;
    case UiState::downloading:
      _footer->addStretch(1);
      add(footerButton(QStringLiteral("Cancelar descarga"), "updateDialogCancel", false, c, _compact, IxaIcon::cancel), [this] {
        _state->dispose();
        reject();
      });
      break;
    case UiState::installing:
      // Nothing is done before the installer proved genuine.
      if (!_state->installerVerified) break;
      _footer->addStretch(1);
      add(footerButton(QStringLiteral("Listo"), "updateDialogFinished", false, c, _compact), close);
      break;
    case UiState::error:
      add(footerButton(QStringLiteral("Cerrar"), "updateDialogClose", false, c, _compact), close);
      _footer->addStretch(1);
      add(footerButton(QStringLiteral("Reintentar"), "updateDialogRetry", true, c, _compact, IxaIcon::refresh),
          [this] { _state->_checkUpdatesAndSync(); });
      break;
  }
}
