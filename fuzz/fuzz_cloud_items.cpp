// The cloud list and poll items over any reply, and a received file's kind and local name over
// any bytes and sent name: the name stays a plain file name of the kind found.
#include "core/json.h"
#include "fuzz_input.h"
#include "models/ixa_cloud_file_item.h"
#include "services/export/received_file.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = fuzzBytes(data, size);
  if (const std::optional<Json> reply = JsonValues::parseObject(QString::fromUtf8(bytes))) {
    IxaCloudFileItem::fromJson(*reply, {}, false);
    for (const char* list : {"items", "files", "pending"})
      if (const Json* items = JsonValues::arrayAt(*reply, list))
        for (const Json& element : *items) IxaCloudFileItem::fromJson(element, {}, true);
  }
  const ReceivedFile::Kind kind = ReceivedFile::kindOf(bytes);
  const QString name = ReceivedFile::localName(fuzzText(data, size), kind);
  if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.startsWith(QLatin1Char('.')))
    std::abort();
  return 0;
}
