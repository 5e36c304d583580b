// The update descriptor and the version comparison over any server text.
#include "core/json.h"
#include "fuzz_input.h"
#include "services/update/ixa_update_info.h"
#include "services/update/ixa_update_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzApplication();
  const QString text = fuzzText(data, size);
  IxaUpdateService::compareVersions(text);
  if (const std::optional<Json> descriptor = JsonValues::parseObject(text))
    IxaUpdateInfo::fromJson(*descriptor, QStringLiteral("https://127.0.0.1"));
  return 0;
}
