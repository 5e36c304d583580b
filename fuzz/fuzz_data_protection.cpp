// Unprotecting any bytes, bare and behind the protected form's prefix (so the decoding and the
// authentication are reached): nothing crashes, and nothing but the sealed text opens to its value.
#include "fuzz_input.h"
#include "platform/data_protection.h"

#include <QTemporaryDir>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QTemporaryDir folder;
  static KeyFileDataProtection protection(folder.filePath(QStringLiteral("key")));
  static const std::optional<QByteArray> sealed = protection.protect(QByteArrayLiteral("token"));
  const QByteArray bytes = fuzzBytes(data, size);
  protection.unprotect(bytes);
  const QByteArray prefixed = QByteArrayLiteral("ixa-protected-v1:") + bytes;
  if (protection.unprotect(prefixed) == QByteArrayLiteral("token") && prefixed != sealed) std::abort();
  return 0;
}
