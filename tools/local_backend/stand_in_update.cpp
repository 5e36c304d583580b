/*
 * Publishes one sample update on a fake backend, signed with an Ed25519 key that is loaded from a
 * file or made for the run. Publishing first settles the key, then builds the installer script,
 * signs it, and registers four answers: the update check, the descriptor file, the installer and
 * its signature. The key must come first because the signature depends on it and its public half
 * is the return value. The descriptor's fields also go into the update check's answer, so both
 * report the same version, path and size.
 */
#include "stand_in_update.h"

#include "core/running_system.h"
#include "platform/file_commit.h"

#include <QFile>
#include <QTextStream>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

using PrivateKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Holds null when key generation fails, so callers test it before use.
PrivateKey newKey() { return PrivateKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free); }

QByteArray pemOf(EVP_PKEY* key) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
  if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1) return {};
  char* data = nullptr;
  // The pointer leads into the BIO's own buffer, so the bytes are copied out before the BIO is
  // freed on return.
  const long size = BIO_get_mem_data(bio.get(), &data);
  return QByteArray(data, size);
}

// An empty text from the save means success.
bool writePrivate(const QString& path, const QByteArray& bytes) { return FileCommit::save(path, bytes, true).isEmpty(); }

// The key of the file named by IXA_LOCAL_UPDATE_KEY, made there on the first run; a fresh one
// without the setting.
PrivateKey loadOrCreateKey(QTextStream& err) {
  const QString path = qEnvironmentVariable("IXA_LOCAL_UPDATE_KEY");
  if (path.isEmpty()) return newKey();
  QFile file(path);
  if (file.exists()) {
    // A key file that exists but can't be opened ends in null rather than a new key, so a key
    // already in use is not replaced.
    if (!file.open(QIODevice::ReadOnly)) {
      err << "ixa_local_backend: cannot read the update key " << path << "\n";
      return PrivateKey(nullptr, &EVP_PKEY_free);
    }
    const QByteArray pem = file.readAll();
    // The BIO reads straight from this array without copying it, so the array must outlive it.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), &BIO_free);
    return PrivateKey(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
  }
  PrivateKey key = newKey();
  if (!key || !writePrivate(path, pemOf(key.get()))) {
    err << "ixa_local_backend: cannot write the update key " << path << "\n";
    return PrivateKey(nullptr, &EVP_PKEY_free);
  }
  return key;
}

// Asks for the raw 32 bytes instead of a PEM, which gives 44 characters of base64.
QByteArray publicKeyOf(EVP_PKEY* key) {
  QByteArray raw(32, '\0');
  size_t size = size_t(raw.size());
  if (EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(raw.data()), &size) != 1 || size != 32) return {};
  return raw.toBase64();
}

QByteArray sign(EVP_PKEY* key, const QByteArray& message) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  QByteArray signature(64, '\0');
  size_t size = size_t(signature.size());
  // Ed25519 does its own hashing, so no digest is named and the whole message goes through in a
  // single call.
  if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key) != 1 ||
      EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                     reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size())) != 1) {
    return {};
  }
  return signature;
}

Json descriptor(qint64 size) {
  return {{"latest_version", StandInUpdate::version().toStdString()},
          {"version_code", 69},
          {"release_date", "2026-12-14"},
          {"changelog",
           "• Actualizaciones verificadas con firma digital antes de instalarse.\n"
           "• Descarga con progreso, velocidad y cancelación.\n"
           "• Ajustes menores de estabilidad."},
          {StandInUpdate::platform().toStdString(), {{"url", StandInUpdate::installerPath().toStdString()}, {"size_bytes", size}}}};
}

}  // namespace

QByteArray StandInUpdate::installerScript() {
  QByteArray script =
      "#!/bin/sh\n"
      "# Stand-in installer: leaves a marker with the time and its arguments, then ends.\n"
      "marker_dir=\"${XDG_CACHE_HOME:-$HOME/.cache}/korvalis-ixa\"\n"
      "mkdir -p \"$marker_dir\"\n"
      "printf '%s %s\\n' \"$(date -u +%Y-%m-%dT%H:%M:%SZ)\" \"$*\" >> \"$marker_dir/" +
      markerName().toUtf8() +
      "\"\n"
      "exit 0\n";
  // Padding, so the download lasts long enough to watch its progress.
  const QByteArray line = "# " + QByteArray(76, '=') + "\n";
  while (script.size() < 2'400'000) script += line;
  // The padding comes after the exit line, so the shell ends before reaching it. Each padding line
  // adds 79 bytes, so the result is at least 2,400,000 bytes and at most 78 more.
  return script;
}

QByteArray StandInUpdate::publish(FakeBackend& backend, int paceMs) {
  QTextStream err(stderr);
  const PrivateKey key = loadOrCreateKey(err);
  if (!key) return {};
  const QByteArray publicKey = publicKeyOf(key.get());
  const QString keyPath = qEnvironmentVariable("IXA_LOCAL_UPDATE_KEY");
  // Without a key file there is no public file either. A failed write here is only reported, and
  // publishing goes on.
  if (!keyPath.isEmpty()) {
    if (!FileCommit::save(keyPath + QStringLiteral(".pub"), publicKey + "\n").isEmpty()) {
      err << "ixa_local_backend: cannot write " << keyPath << ".pub\n";
    }
  }

  const QByteArray installer = installerScript();
  const QByteArray signature = sign(key.get(), installer);
  QByteArray served = installer;
  // Changes the last '=' before the final newline, after signing. The length and the script's
  // behaviour stay the same, so only the signature check can tell the difference.
  if (qEnvironmentVariable("IXA_LOCAL_UPDATE_TAMPERED") == QStringLiteral("1")) served[served.size() - 2] = '#';
  const Json published = descriptor(served.size());

  Json check = {{"status", "ok"}, {"app", "ixa"}};
  for (auto it = published.begin(); it != published.end(); ++it) check[it.key()] = it.value();
  backend.on(QStringLiteral("mobileposapi"), QStringLiteral("check_update"), [check](const FakeRequest& request) {
    // Its script installs only on the system it runs on.
    if (request.query.queryItemValue(QStringLiteral("platform")) != platform())
      return FakeReply::json({{"status", "error"}, {"message", "No hay instalador para esa plataforma."}}, 404);
    return FakeReply::json(check);
  });
  backend.onPath(QStringLiteral("/storage/updates/version_ixa.json"), FakeReply::json(published));
  FakeReply download = FakeReply::raw(served, 200, "application/octet-stream");
  // At 64 KiB a piece the script takes 37 pieces, so a pace of 40 ms spreads the download over
  // about 1.5 seconds. Zero or less leaves it unpaced.
  if (paceMs > 0) download = download.paced(64 * 1024, paceMs);
  backend.onPath(installerPath(), download);
  backend.onPath(installerPath() + QStringLiteral(".sig"), FakeReply::raw(signature, 200, "application/octet-stream"));
  return publicKey;
}
