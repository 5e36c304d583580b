#include "core/preferences_store.h"

#include "core/app_paths.h"
#include "core/damaged_data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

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
}  // namespace

PreferencesStore& PreferencesStore::instance() {
  if (!current()) current() = std::make_shared<SettingsPreferencesStore>();
  return *current();
}

void PreferencesStore::setInstance(std::shared_ptr<PreferencesStore> store) { current() = std::move(store); }

struct SettingsPreferencesStore::Impl {
  explicit Impl(const QString& path) {
    settings.emplace(path, QSettings::IniFormat);
    if (settings->status() == QSettings::FormatError) startOverBesideDamaged(path);
    // Made empty and owner-only before anything is written to it.
    if (!QFile::exists(path) && QDir().mkpath(QFileInfo(path).absolutePath())) {
      QFile(path).open(QIODevice::WriteOnly, kOwnerOnly);
    }
    keepOwnerOnly();
  }
  mutable std::optional<QSettings> settings;
  // Set while a file that could not be read is still in place: writing would drop what it holds.
  bool damagedInPlace = false;

  // Writing over a file that was read only in part loses the rest, so it is kept aside first.
  void startOverBesideDamaged(const QString& path) {
    settings.reset();
    const std::optional<QString> aside = DamagedData::keepAside(path);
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
                        "dañado en %1 y empezó con preferencias nuevas; es posible que debas ingresar de nuevo.")
             .arg(*aside)});
  }

  // The file holds the questions the user typed: only its owner may read it, whatever the umask.
  static constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  void keepOwnerOnly() const {
    const QString path = settings->fileName();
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
};

SettingsPreferencesStore::SettingsPreferencesStore()
    : SettingsPreferencesStore(AppPaths::configDir() + QStringLiteral("/preferences.ini")) {}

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
  if (_impl->damagedInPlace) return false;
  // Services store the same value again and again, and each write rewrites and syncs the whole
  // file. Compared with what the file holds now, which another instance may have changed.
  _impl->settings->sync();
  if (_impl->read(key) == value) return _impl->settings->status() == QSettings::NoError;
  _impl->settings->setValue(key, value);
  return _impl->sync();
}

bool SettingsPreferencesStore::setString(const QString& key, const QString& value) { return write(key, value); }
bool SettingsPreferencesStore::setBool(const QString& key, bool value) { return write(key, value); }
bool SettingsPreferencesStore::setInt(const QString& key, qint64 value) { return write(key, value); }

bool SettingsPreferencesStore::readable() const {
  return !_impl->damagedInPlace && _impl->settings->status() != QSettings::FormatError;
}

bool SettingsPreferencesStore::remove(const QString& key) {
  if (_impl->damagedInPlace) return false;
  _impl->settings->remove(key);
  return _impl->sync();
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
