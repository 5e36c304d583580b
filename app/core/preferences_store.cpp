#include "core/preferences_store.h"

#include "core/app_paths.h"
#include "core/damaged_data.h"
#include "platform/kept_aside.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>

namespace {
std::shared_ptr<PreferencesStore>& current() {
  static std::shared_ptr<PreferencesStore> store;
  return store;
}

std::optional<QString> asString(const std::optional<QVariant>& value) {
  if (!value || value->typeId() != QMetaType::QString) return std::nullopt;
  return value->toString();
}

std::optional<bool> asBool(const std::optional<QVariant>& value) {
  if (!value) return std::nullopt;
  if (value->typeId() == QMetaType::Bool) return value->toBool();
  // INI files give every value back as text.
  const QString text = value->toString();
  if (text == QLatin1String("true")) return true;
  if (text == QLatin1String("false")) return false;
  return std::nullopt;
}

std::optional<qint64> asInt(const std::optional<QVariant>& value) {
  if (!value) return std::nullopt;
  bool ok = false;
  const qint64 number = value->toLongLong(&ok);
  return ok ? std::optional<qint64>(number) : std::nullopt;
}

// Qt reads the lines of a section only when the section is first used, so damage inside one
// would surface mid-run and the next write would drop it. The whole file is checked instead:
// UTF-8 throughout (what Qt writes), and every line a section header, a comment or a key.
bool wholeFileReadable(QSettings& settings) {
  QFile file(settings.fileName());
  if (!file.open(QIODevice::ReadOnly)) return true;
  const QByteArray bytes = file.readAll();
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(bytes);
  if (utf8.hasError()) return false;
  for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
    const bool header = line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'));
    if (!header && line.indexOf(QLatin1Char('=')) < 1) return false;
  }
  // Makes Qt read every section now, with its own rules.
  settings.allKeys();
  return settings.status() != QSettings::FormatError;
}

}  // namespace

PreferencesStore& PreferencesStore::instance() {
  if (!current()) current() = std::make_shared<SettingsPreferencesStore>();
  return *current();
}

void PreferencesStore::setInstance(std::shared_ptr<PreferencesStore> store) { current() = std::move(store); }

struct SettingsPreferencesStore::Impl {
  explicit Impl(const QString& path) : path(path) {
    reopen();
    // Made empty and owner-only before anything is written to it.
    if (!QFile::exists(path) && QDir().mkpath(QFileInfo(path).absolutePath())) {
      QFile(path).open(QIODevice::WriteOnly, kOwnerOnly);
    }
    keepOwnerOnly();
  }
  const QString path;
  mutable std::optional<QSettings> settings;
  // Set while a file that could not be read is still in place: writing would drop what it holds.
  bool damagedInPlace = false;

  // Reads the file as it is now, which another instance may have changed, with a status that
  // tells about what happens from here on only: QSettings keeps the first error it met for good.
  void reopen() {
    settings.emplace(path, QSettings::IniFormat);
    if (!wholeFileReadable(*settings)) startOverBesideDamaged();
  }
  // Before each write or removal; false when nothing may be written.
  bool reopenForWrite() {
    if (!damagedInPlace) reopen();
    return !damagedInPlace;
  }

  // Writing over a file that was read only in part loses the rest, so it is kept aside first.
  void startOverBesideDamaged() {
    settings.reset();
    const std::optional<QString> aside = KeptAside::move(path);
    settings.emplace(path, QSettings::IniFormat);
    if (!aside) {
      damagedInPlace = true;
      qWarning("[PreferencesStore] %s cannot be read nor moved aside: nothing is written to it", qUtf8Printable(path));
      return;
    }
    qWarning("[PreferencesStore] %s cannot be read: kept as %s, starting empty", qUtf8Printable(path), qUtf8Printable(*aside));
    DamagedData::instance().report(
        {path, QStringLiteral("Preferencias restablecidas"),
         QStringLiteral("No se pudieron leer tus preferencias guardadas en este equipo. Ixa guardó una copia del archivo "
                        "dañado (%1) en la carpeta «%2» y empezó con preferencias nuevas; es posible que debas ingresar "
                        "de nuevo.")
             .arg(QFileInfo(*aside).fileName(), KeptAside::folderPath(*aside))});
  }

  // The file holds the questions the user typed: only its owner may read it, whatever the umask.
  static constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  void keepOwnerOnly() const {
    if (QFile::exists(path) && (QFile::permissions(path) & ~(kOwnerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)))
      QFile::setPermissions(path, kOwnerOnly);
  }
  bool sync() {
    settings->sync();
    keepOwnerOnly();
    return settings->status() == QSettings::NoError;
  }
  std::optional<QVariant> read(const QString& key) const {
    if (!settings->contains(key)) return std::nullopt;
    return settings->value(key);
  }
  // Sets or removes `key` and writes the file. When the file cannot be written it stays as it was,
  // and so does what this store reads: Qt keeps a change it could not write (for every store of
  // that file in the process), so it is taken back.
  bool change(const QString& key, const std::optional<QVariant>& value) {
    const std::optional<QVariant> before = read(key);
    put(key, value);
    if (sync()) return true;
    put(key, before);
    return false;
  }
  void put(const QString& key, const std::optional<QVariant>& value) {
    if (value) {
      settings->setValue(key, *value);
    } else {
      settings->remove(key);
    }
  }
};

QString PreferencesStore::userStorePath() { return AppPaths::configDir() + QStringLiteral("/preferences.ini"); }

SettingsPreferencesStore::SettingsPreferencesStore() : SettingsPreferencesStore(userStorePath()) {}

SettingsPreferencesStore::SettingsPreferencesStore(const QString& iniPath)
    : _impl(std::make_unique<Impl>(iniPath)) {}

SettingsPreferencesStore::~SettingsPreferencesStore() = default;

std::optional<QString> SettingsPreferencesStore::getString(const QString& key) const {
  auto value = _impl->read(key);
  if (!value) return std::nullopt;
  return value->toString();
}
std::optional<bool> SettingsPreferencesStore::getBool(const QString& key) const { return asBool(_impl->read(key)); }
std::optional<qint64> SettingsPreferencesStore::getInt(const QString& key) const { return asInt(_impl->read(key)); }

bool SettingsPreferencesStore::write(const QString& key, const QVariant& value) {
  if (!_impl->reopenForWrite()) return false;
  // Services store the same value again and again, and each write rewrites and syncs the whole
  // file. Compared with what the file holds now.
  if (_impl->read(key) == value) return _impl->settings->status() == QSettings::NoError;
  return _impl->change(key, value);
}

bool SettingsPreferencesStore::setString(const QString& key, const QString& value) { return write(key, value); }
bool SettingsPreferencesStore::setBool(const QString& key, bool value) { return write(key, value); }
bool SettingsPreferencesStore::setInt(const QString& key, qint64 value) { return write(key, value); }

bool SettingsPreferencesStore::readable() const { return !_impl->damagedInPlace; }

bool SettingsPreferencesStore::remove(const QString& key) {
  if (!_impl->reopenForWrite()) return false;
  return _impl->change(key, std::nullopt);
}

bool SettingsPreferencesStore::contains(const QString& key) const { return _impl->settings->contains(key); }
QStringList SettingsPreferencesStore::keys() const { return _impl->settings->allKeys(); }
QString SettingsPreferencesStore::fileName() const { return _impl->settings->fileName(); }

std::optional<QVariant> MemoryPreferencesStore::read(const QString& key) const {
  if (failReads || !_values.contains(key)) return std::nullopt;
  return _values.value(key);
}

std::optional<QString> MemoryPreferencesStore::getString(const QString& key) const { return asString(read(key)); }
std::optional<bool> MemoryPreferencesStore::getBool(const QString& key) const {
  auto value = read(key);
  if (!value || value->typeId() != QMetaType::Bool) return std::nullopt;
  return value->toBool();
}
std::optional<qint64> MemoryPreferencesStore::getInt(const QString& key) const {
  auto value = read(key);
  if (!value || value->typeId() != QMetaType::LongLong) return std::nullopt;
  return value->toLongLong();
}

bool MemoryPreferencesStore::setString(const QString& key, const QString& value) {
  if (failWrites) return false;
  _values.insert(key, value);
  return true;
}
bool MemoryPreferencesStore::setBool(const QString& key, bool value) {
  if (failWrites) return false;
  _values.insert(key, value);
  return true;
}
bool MemoryPreferencesStore::setInt(const QString& key, qint64 value) {
  if (failWrites) return false;
  _values.insert(key, QVariant::fromValue<qint64>(value));
  return true;
}
bool MemoryPreferencesStore::remove(const QString& key) {
  if (failWrites) return false;
  _values.remove(key);
  return true;
}
bool MemoryPreferencesStore::contains(const QString& key) const { return !failReads && _values.contains(key); }
QStringList MemoryPreferencesStore::keys() const { return failReads ? QStringList() : _values.keys(); }
