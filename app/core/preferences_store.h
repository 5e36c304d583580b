#pragma once
// The per-user key-value store for everything the user chooses; keys are the design's own.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

class PreferencesStore {
 public:
  virtual ~PreferencesStore() = default;

  virtual std::optional<QString> getString(const QString& key) const = 0;
  virtual std::optional<bool> getBool(const QString& key) const = 0;
  virtual std::optional<qint64> getInt(const QString& key) const = 0;
  // Writers answer false when the value could not be stored.
  virtual bool setString(const QString& key, const QString& value) = 0;
  virtual bool setBool(const QString& key, bool value) = 0;
  virtual bool setInt(const QString& key, qint64 value) = 0;
  virtual bool remove(const QString& key) = 0;
  virtual bool contains(const QString& key) const = 0;
  virtual QStringList keys() const = 0;
  // False when the store itself could not be read, so an absent value may only be unread.
  virtual bool readable() const { return true; }

  static PreferencesStore& instance();
  // The per-user store's file, for telling the user where a write did not land.
  static QString userStorePath();
  // Tests put an in-memory store in place; nullptr restores the per-user store.
  static void setInstance(std::shared_ptr<PreferencesStore> store);
};

// QSettings under the application's config folder (INI on Linux, the registry on Windows).
class SettingsPreferencesStore : public PreferencesStore {
 public:
  SettingsPreferencesStore();
  explicit SettingsPreferencesStore(const QString& iniPath);
  ~SettingsPreferencesStore() override;

  std::optional<QString> getString(const QString& key) const override;
  std::optional<bool> getBool(const QString& key) const override;
  std::optional<qint64> getInt(const QString& key) const override;
  bool setString(const QString& key, const QString& value) override;
  bool setBool(const QString& key, bool value) override;
  bool setInt(const QString& key, qint64 value) override;
  bool remove(const QString& key) override;
  bool contains(const QString& key) const override;
  QStringList keys() const override;
  bool readable() const override;
  QString fileName() const;

 private:
  bool write(const QString& key, const QVariant& value);
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

// In memory, for tests; `failWrites` makes every writer fail and leave the store unchanged,
// `failReads` makes every reader answer nothing.
class MemoryPreferencesStore : public PreferencesStore {
 public:
  bool failWrites = false;
  bool failReads = false;

  std::optional<QString> getString(const QString& key) const override;
  std::optional<bool> getBool(const QString& key) const override;
  std::optional<qint64> getInt(const QString& key) const override;
  bool setString(const QString& key, const QString& value) override;
  bool setBool(const QString& key, bool value) override;
  bool setInt(const QString& key, qint64 value) override;
  bool remove(const QString& key) override;
  bool contains(const QString& key) const override;
  QStringList keys() const override;
  bool readable() const override { return !failReads; }

 private:
  std::optional<QVariant> read(const QString& key) const;
  QVariantMap _values;
};
