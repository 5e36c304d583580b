#include "screens/ixa_main_screen.h"

#include "services/session/profile_service.h"
#include "theme/ixa_theme.h"
#include "widgets/shell/company_selector_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

IxaMainScreen::IxaMainScreen(QWidget* parent) : QWidget(parent), _greeting(new QLabel) {
  _greeting->setTextFormat(Qt::PlainText);
  _greeting->setAlignment(Qt::AlignCenter);
  _greeting->setFont(IxaTheme::font(24, QFont::Bold));

  auto* account = new QPushButton(QStringLiteral("Cuenta y Empresa"));
  account->setFont(IxaTheme::font(14, QFont::DemiBold));
  connect(account, &QPushButton::clicked, this, [this] { CompanySelectorDialog::show(this); });

  auto* signOut = new QPushButton(QStringLiteral("Cerrar sesión"));
  signOut->setFont(IxaTheme::font(14, QFont::DemiBold));
  // The gate swaps this screen out on the profile's notification; nothing here runs after that.
  connect(signOut, &QPushButton::clicked, this, [] { ProfileService::instance().logout(); });

  auto* layout = new QVBoxLayout(this);
  layout->addStretch();
  layout->addWidget(_greeting);
  layout->addSpacing(16);
  layout->addWidget(account, 0, Qt::AlignHCenter);
  layout->addSpacing(8);
  layout->addWidget(signOut, 0, Qt::AlignHCenter);
  layout->addStretch();

  connect(&ProfileService::instance(), &ProfileService::changed, this, &IxaMainScreen::_refresh);
  _refresh();
  _initIfNeeded();
}

void IxaMainScreen::_refresh() {
  _greeting->setText(QStringLiteral("Hola, %1").arg(ProfileService::instance().profile().friendlyUserName()));
}

QCoro::Task<void> IxaMainScreen::_initIfNeeded() {
  ProfileService& profile = ProfileService::instance();
  if (!profile.isLoaded()) co_await profile.init();
}
