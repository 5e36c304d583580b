/*
 * Turns one entry of a cloud store reply into a file record and answers what kind of file it is
 * and where it came from. The record starts with its default values, and a field the reply lacks
 * keeps them. Local path and unread flag come from the caller, not from the reply.
 */
#include "models/ixa_cloud_file_item.h"

namespace {

QString textOr(const Json& map, const char* key, const QString& fallback) {
  const Json* value = JsonValues::firstPresent(map, {key});
  return value ? JsonValues::textForm(*value) : fallback;
}

}  // namespace

// Going through text lets the number 15 and the text "15" both give 15. The file size is read by
// the same rule.
qint64 IxaCloudFileItem::idOf(const Json& value) {
  if (value.is_null()) return 0;
  return JsonValues::parseInteger(JsonValues::textForm(value)).value_or(0);
}

IxaCloudFileItem IxaCloudFileItem::fromJson(const Json& map, const QString& localFilePath, bool isUnread) {
  IxaCloudFileItem item;
  // An entry that is no object yields the defaults with id 0, plus the caller's path and flag.
  if (!map.is_object()) return item.copyWith(localFilePath, isUnread);
  item.id = map.contains("id") ? idOf(map["id"]) : 0;
  item.fileName = textOr(map, "file_name", item.fileName);
  item.fileType = textOr(map, "file_type", item.fileType).toLower();
  item.reportTitle = textOr(map, "report_title", item.reportTitle);
  item.summaryText = textOr(map, "summary_text", {});
  item.fileUrl = textOr(map, "file_url", {});
  item.fileSize = map.contains("file_size") ? idOf(map["file_size"]) : 0;
  item.sourceDevice = textOr(map, "source_device", item.sourceDevice).toLower();
  item.establishmentName = textOr(map, "establishment_name", {});
  item.createdAt = textOr(map, "created_at", {});
  item.localFilePath = localFilePath;
  item.isUnread = isUnread;
  return item;
}

IxaCloudFileItem IxaCloudFileItem::copyWith(const QString& newLocalFilePath, bool unread) const {
  IxaCloudFileItem copy = *this;
  // An empty path means "keep", so a path cannot be cleared here; the flag is replaced in each
  // call.
  if (!newLocalFilePath.isEmpty()) copy.localFilePath = newLocalFilePath;
  copy.isUnread = unread;
  return copy;
}

// Either sign is enough: a type containing "pdf", or a name such as "Ventas.PDF".
bool IxaCloudFileItem::isPdf() const {
  return fileType.toLower().contains(QLatin1String("pdf")) || fileName.toLower().endsWith(QLatin1String(".pdf"));
}

bool IxaCloudFileItem::isFromPhone() const {
  const QString device = sourceDevice.toLower();
  return device.contains(QLatin1String("android")) || device.contains(QLatin1String("ios")) ||
         device.contains(QLatin1String("mobile"));
}
