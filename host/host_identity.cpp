#include "host/host_identity.h"

#include <QCoreApplication>

void HostIdentity::apply() {
  QCoreApplication::setApplicationName(QStringLiteral("IXA"));
  QCoreApplication::setApplicationVersion(QStringLiteral("0.9.4"));
  QCoreApplication::setOrganizationName(QStringLiteral("com.korvalis.ixa"));
}

QIcon HostIdentity::logo() {
  // The host links none of the application; its copy of the logo is compiled into it.
  Q_INIT_RESOURCE(host);
  return QIcon(QStringLiteral(":/host/ixa_logo.png"));
}
