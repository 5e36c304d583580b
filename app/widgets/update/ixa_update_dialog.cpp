#include "widgets/update/ixa_update_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "services/session/profile_service.h"
#include "theme/ixa_theme.h"
#include "widgets/common/ixa_modal.h"

QCoro::Task<void> IxaUpdateDialog::show(QWidget* context) { co_await IxaModal::run(new IxaUpdateDialog, context); }

IxaUpdateDialog::IxaUpdateDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ixaUpdateDialog"));
  setWindowTitle(QStringLiteral("Actualizar Ixa"));
  const IxaTheme theme = ProfileService::instance().isDarkMode() ? IxaTheme::darkTheme() : IxaTheme::lightTheme();
  setPalette(theme.palette());
  setAutoFillBackground(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 22, 24, 20);
  layout->setSpacing(14);
  auto* title = new QLabel(QStringLiteral("Actualizar Ixa"));
  title->setFont(IxaTheme::font(18, QFont::ExtraBold));
  auto* version = new QLabel(QStringLiteral("Versión Ixa: 0.9.4"));
  version->setFont(IxaTheme::font(14, QFont::Medium));
  auto* close = new QPushButton(QStringLiteral("Cerrar"));
  close->setObjectName(QStringLiteral("updateDialogClose"));
  close->setFont(IxaTheme::font(14, QFont::DemiBold));
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(title);
  layout->addWidget(version);
  layout->addWidget(close, 0, Qt::AlignRight);
  setMinimumWidth(320);
}
