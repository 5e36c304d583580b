#pragma once
// Files between this computer's Desktop, the cloud file store and the user's phone. For now the
// Desktop export entry the assistant and the card toolbar call; the cloud store joins later.
#include "models/chat_message.h"
#include "models/export_result.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

class DesktopDropService {
 public:
  virtual ~DesktopDropService() = default;

  static DesktopDropService& instance();
  // Tests put a fake in place; nullptr restores the real service.
  static void setInstance(std::shared_ptr<DesktopDropService> service);

  // Writes the card as a file on the Desktop and opens it; never throws.
  virtual QCoro::Task<ExportResult> sendCardToDesktop(QString establishmentName, InsightCardModel card,
                                                      QString companyName, QString fileFormat = QStringLiteral("xlsx"));

 protected:
  DesktopDropService() = default;
};
