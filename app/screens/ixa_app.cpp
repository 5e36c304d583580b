#include "screens/ixa_app.h"

#include "core/damaged_data.h"
#include "screens/ixa_splash_gate.h"
#include "services/session/profile_service.h"
#include "widgets/common/ixa_modal.h"

#include <QAbstractButton>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
IxaTheme themeFor(bool dark) { return dark ? IxaTheme::darkTheme() : IxaTheme::lightTheme(); }
}  // namespace

IxaApp::IxaApp(QWidget* parent)
    : QWidget(parent),
      _target(themeFor(ProfileService::instance().isDarkMode())),
      _shown(_target),
      _from(_target),
      _themeChange(new QVariantAnimation(this)) {
  setWindowTitle(QStringLiteral("IXA"));
  // The toolkit keeps US number and date forms; its own words come in Spanish from its translation,
  // installed at start.
  setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
  setAutoFillBackground(true);
  setFont(IxaTheme::font(14, QFont::Normal));
  _apply(_target);

  _themeChange->setStartValue(0.0);
  _themeChange->setEndValue(1.0);
  _themeChange->setDuration(kThemeChangeMs);
  connect(_themeChange, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& t) { _apply(IxaTheme::lerp(_from, _target, t.toDouble())); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new IxaSplashGate);

  connect(&ProfileService::instance(), &ProfileService::changed, this, &IxaApp::_rebuild);
  connect(&ProfileService::instance(), &ProfileService::sessionNotKept, this, &IxaApp::_tellSessionNotKept);
  // Stores are read, and the session kept, before the window exists: what they reported waits for
  // the first turn.
  connect(&DamagedData::instance(), &DamagedData::reported, this, &IxaApp::_tellDamagedData, Qt::QueuedConnection);
  QTimer::singleShot(0, this, [this] {
    _tellDamagedData();
    _tellSessionNotKept();
  });
}

void IxaApp::_tellDamagedData() {
  for (const DamagedData::Notice& notice : DamagedData::instance().takePending()) _tell(notice.title, notice.message);
}

void IxaApp::_tellSessionNotKept() {
  if (const std::optional<QString> message = ProfileService::instance().takeSessionNotKeptMessage())
    _tell(ProfileService::sessionNotKeptTitle(), *message);
}

QCoro::Task<void> IxaApp::_tell(QString title, QString message) {
  // The title heads the box itself: not every window system shows a dialog's title bar. Both are
  // escaped, so they always read as the plain text they are.
  auto* box = new QMessageBox(QMessageBox::Information, title, {}, QMessageBox::Ok);
  box->setTextFormat(Qt::RichText);
  box->setText(QStringLiteral("<b>") + title.toHtmlEscaped() + QStringLiteral("</b>"));
  box->setInformativeText(QStringLiteral("<p style='white-space:pre-wrap'>") + message.toHtmlEscaped() + QStringLiteral("</p>"));
  // The style's stock icon for the button can be anything an icon theme chose for "ok".
  box->button(QMessageBox::Ok)->setIcon(QIcon());
  co_await IxaModal::run(box, this);
}

void IxaApp::_rebuild() {
  const IxaTheme next = themeFor(ProfileService::instance().isDarkMode());
  if (next == _target) return;
  // A change during a running fade starts from what is on screen, so nothing jumps.
  _themeChange->stop();
  _from = _shown;
  _target = next;
  _themeChange->start();
}

void IxaApp::_apply(const IxaTheme& theme) {
  _shown = theme;
  setPalette(theme.palette());
}
