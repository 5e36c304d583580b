// Unprotecting any bytes, bare and behind the protected form's prefix (so the decoding and the
// authentication are reached): nothing crashes, and nothing opens but a text sealed under the key.
// The key is fixed, so the sealed values checked in beside this program open: their mutations reach
// the authentication with a real tag behind them, and the path past it is covered too.
#include "fuzz_input.h"
#include "platform/data_protection.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {

// The texts the checked-in values were sealed from, under kKey.
const QByteArray kSealedTexts[] = {
    QByteArray(),
    QByteArrayLiteral("token"),
    QByteArrayLiteral("{\"userName\": \"Ana R\xc3\xados\", \"email\": \"ana@bodegasol.pe\", \"role\": \"Administrador\", "
                      "\"token\": \"eyJ1aWQiOjcsImFwcCI6ImJ1c2luZXNzIn0.0123abcd\", \"isDemo\": false}"),
};
const QByteArray kKey(32, '\x2a');

QString fixedKeyFile(const QTemporaryDir& folder) {
  const QString path = folder.filePath(QStringLiteral("key"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
      file.write(kKey) != kKey.size())
    std::abort();
  return path;
}

bool sealedByUs(const QByteArray& text) {
  return std::find(std::begin(kSealedTexts), std::end(kSealedTexts), text) != std::end(kSealedTexts);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QTemporaryDir folder;
  static KeyFileDataProtection protection(fixedKeyFile(folder));
  const QByteArray bytes = fuzzBytes(data, size);
  for (const QByteArray& input : {bytes, QByteArrayLiteral("ixa-protected-v1:") + bytes}) {
    const std::optional<QByteArray> opened = protection.unprotect(input);
    if (opened && !sealedByUs(*opened)) std::abort();
  }
  return 0;
}
