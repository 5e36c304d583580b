#include "services/export/desktop_drop_service.h"

namespace {

std::shared_ptr<DesktopDropService>& installedService() {
  static std::shared_ptr<DesktopDropService> service;
  return service;
}

}  // namespace

DesktopDropService& DesktopDropService::instance() {
  if (installedService()) return *installedService();
  static DesktopDropService* service = new DesktopDropService();
  return *service;
}

void DesktopDropService::setInstance(std::shared_ptr<DesktopDropService> service) { installedService() = std::move(service); }

QCoro::Task<ExportResult> DesktopDropService::sendCardToDesktop(QString, InsightCardModel, QString, QString) {
  ExportResult result;
  result.message = QStringLiteral("No se pudo sincronizar el archivo: no disponible");
  co_return result;
}
