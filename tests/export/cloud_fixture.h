/*
 * Installs the process-wide singletons that the cloud file service depends on and takes them down
 * again after each test. SetUp provides an in-memory store, a key file for data protection, the
 * fake server's address and deadlines tied to that server, and only then resets the services. A
 * test calls signIn, which writes a profile to the store and lets ProfileService load it, then
 * works through drops() and reads what arrived from backend. ProfileService and DesktopDropService
 * are single instances shared by the tests, so they are reset on both sides of each one.
 */
#pragma once
// The export fixture plus a signed-in session and the fake back end, for the cloud file service,
// its dialogs and the card toolbar. Sounds go to scripted players.
#include "core/app_settings.h"
#include "core/preferences_store.h"
#include "export_fixture.h"
#include "platform/data_protection.h"
#include "platform/scripted_sound_player.h"
#include "platform/scripted_speech_engine.h"
#include "services/export/desktop_drop_service.h"
#include "services/session/profile_service.h"
#include "services/speech/audio_service.h"
#include "support/fake_backend.h"
#include "support/virtual_deadlines.h"

#include <QTemporaryDir>

// A small file that starts like a PDF.
inline QByteArray pdfBytes() { return QByteArray("%PDF-1.4\n") + QByteArray(600, 'x'); }

class CloudTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    PreferencesStore::setInstance(store);
    protection = std::make_unique<KeyFileDataProtection>(keyDir.filePath(QStringLiteral("key")));
    // DataProtection is given a plain pointer, so the fixture keeps the owner; TearDown clears the
    // pointer before this member goes.
    DataProtection::setInstance(protection.get());
    AudioService::setInstance(std::make_shared<AudioService>(AudioService::Devices{
        std::make_unique<ScriptedSoundPlayer>(), std::make_unique<ScriptedSoundPlayer>(),
        std::make_unique<ScriptedSoundPlayer>(), std::make_unique<ScriptedSpeechEngine>()}));
    ASSERT_TRUE(backend.start());
    // The server has to be running first, as its address is known only then.
    AppSettings::instance().overrideBaseUrl(backend.baseUrl());
    Deadlines::setInstance(std::make_shared<VirtualDeadlines>(backend));
    backend.on(kBusiness, QStringLiteral("me"), FakeReply::json({{"status", "error"}}, 500));
    ProfileService::instance().resetForTests();
    drops().resetForTests();
  }

  void TearDown() override {
    // The services are reset while the store, deadlines and address of the test are still in
    // place; the singletons are cleared after them.
    drops().resetForTests();
    ProfileService::instance().resetForTests();
    Deadlines::setInstance(nullptr);
    AppSettings::instance().overrideBaseUrl(std::nullopt);
    AudioService::setInstance(nullptr);
    DataProtection::setInstance(nullptr);
    PreferencesStore::setInstance(nullptr);
    ExportTest::TearDown();
  }

  static DesktopDropService& drops() { return DesktopDropService::instance(); }

  // "Bodega Sol" at "Centro" (establishment id 7), with a server token unless told otherwise.
  void signIn(const QString& token = QStringLiteral("tok-123")) {
    CompanyInfo company;
    company.id = 9;
    company.name = QStringLiteral("Bodega Sol");
    company.establishments = {QStringLiteral("Centro")};
    company.establishmentIds.insert(QStringLiteral("Centro"), 7);
    const UserProfile stored = UserProfile::defaultProfile().copyWith({
        .company = company,
        .currentEstablishment = QStringLiteral("Centro"),
        .token = token,
        .availableCompanies = QList<CompanyInfo>{company},
    });
    store->setString(ProfileService::profileKey(), QString::fromUtf8(JsonValues::dumpUtf8(stored.toJson())));
    QCoro::waitFor(ProfileService::instance().init());
    // What the sign-in itself sent or logged is thrown away, so tests count only their own
    // requests and lines.
    backend.clearRequests();
    logLines.clear();
  }

  static InsightCardModel salesCard() {
    InsightCardModel card;
    card.id = QStringLiteral("c1");
    card.title = QStringLiteral("Ventas de hoy");
    card.subtitle = QStringLiteral("Resumen del día");
    card.items = {CardItem{QStringLiteral("Ventas"), QStringLiteral("S/ 20.00"), {}, {}}};
    return card;
  }

  static inline const QString kBusiness = QStringLiteral("businessapi");

  FakeBackend backend;
  std::shared_ptr<MemoryPreferencesStore> store = std::make_shared<MemoryPreferencesStore>();
  QTemporaryDir keyDir;
  std::unique_ptr<KeyFileDataProtection> protection;
};
