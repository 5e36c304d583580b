#pragma once
// One file of the user's cloud file store, as the store's replies describe it.
#include "core/json.h"

#include <QString>

struct IxaCloudFileItem {
  qint64 id = 0;
  QString fileName = QStringLiteral("Reporte_Korvalis.xlsx");
  QString fileType = QStringLiteral("xlsx");
  QString reportTitle = QStringLiteral("Reporte Ejecutivo");
  QString summaryText{};
  QString fileUrl{};
  qint64 fileSize = 0;
  QString sourceDevice = QStringLiteral("windows");
  QString establishmentName{};
  QString createdAt{};
  // The copy on this computer; empty when there is none.
  QString localFilePath{};
  bool isUnread = false;
  // Its bytes are not a kind this application exchanges (PDF, XLSX, PNG), so it is never saved.
  bool isRefused = false;

  static IxaCloudFileItem fromJson(const Json& map, const QString& localFilePath, bool isUnread = false);
  // The id rule of every reply: an integer from the value's text form, 0 otherwise.
  static qint64 idOf(const Json& value);

  // A copy with the unread flag and, when given, another local path.
  IxaCloudFileItem copyWith(const QString& newLocalFilePath, bool unread) const;
  bool isPdf() const;
  // Sent from the user's phone rather than from a computer.
  bool isFromPhone() const;

  bool operator==(const IxaCloudFileItem&) const = default;
};
