// The business token reader over any stored token text: it never crashes, and a token it renews
// can travel in a header.
#include "core/app_settings.h"
#include "fuzz_input.h"
#include "services/session/backend_request.h"
#include "services/session/profile_service.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool keyed = [] {
    AppSettings::instance().overrideSigningKey(QByteArrayLiteral("fuzz-signing-key-0123456789abcdef"));
    return true;
  }();
  (void)keyed;
  const QString token = fuzzText(data, size);
  const QString renewed = ProfileService::instance()._upgradeTokenIfNeeded(token);
  if (renewed != token && !BackendRequest::isHeaderSafeToken(renewed)) std::abort();
  return 0;
}
