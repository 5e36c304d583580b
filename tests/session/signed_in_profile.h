#pragma once
// A clean profile service over an in-memory store, a fixed clock and the fake back end, whose
// deadlines pass only when it goes silent; signIn starts a session the way a restart does (a
// stored session whose server refresh fails).
#include "core/app_settings.h"
#include "core/clock.h"
#include "core/debug_log.h"
#include "core/preferences_store.h"
#include "platform/data_protection.h"
#include "services/session/ended_session_record.h"
#include "services/session/profile_service.h"
#include "support/fake_backend.h"
#include "support/virtual_deadlines.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class SignedInProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store = std::make_shared<MemoryPreferencesStore>();
    PreferencesStore::setInstance(store);
    protection = std::make_unique<KeyFileDataProtection>(keyDir.filePath(QStringLiteral("key")));
    DataProtection::setInstance(protection.get());
    endedRecord = std::make_unique<EndedSessionRecord>(keyDir.filePath(QStringLiteral("session/ended")));
    EndedSessionRecord::setInstance(endedRecord.get());
    clock = FixedClock::atLocal(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 30)));
    Clock::setInstance(clock);
    DebugLog::setSink([this](const QString& line) { logLines.append(line); });
    ASSERT_TRUE(backend.start());
    AppSettings::instance().overrideBaseUrl(backend.baseUrl());
    Deadlines::setInstance(std::make_shared<VirtualDeadlines>(backend));
    // The stored session below stays when the refresh fails.
    backend.on(QStringLiteral("businessapi"), QStringLiteral("me"), FakeReply::json({{"status", "error"}}, 500));
    ProfileService::instance().resetForTests();
  }

  void TearDown() override {
    ProfileService::instance().resetForTests();
    Deadlines::setInstance(nullptr);
    AppSettings::instance().overrideBaseUrl(std::nullopt);
    DebugLog::setSink(nullptr);
    Clock::setInstance(nullptr);
    DataProtection::setInstance(nullptr);
    EndedSessionRecord::setInstance(nullptr);
    PreferencesStore::setInstance(nullptr);
  }

  static ProfileService& service() { return ProfileService::instance(); }

  // A company "Bodega Sol" (id 9) with the establishments Centro (id 7) and Norte (no id).
  static CompanyInfo shop(Json centroMethods = Json::object()) {
    CompanyInfo company;
    company.id = 9;
    company.name = QStringLiteral("Bodega Sol");
    company.category = QStringLiteral("Comercio");
    company.establishments = {QStringLiteral("Centro"), QStringLiteral("Norte")};
    company.establishmentIds.insert(QStringLiteral("Centro"), 7);
    if (!centroMethods.empty()) company.establishmentPaymentMethods.insert(7, centroMethods);
    return company;
  }

  void signIn(const CompanyInfo& company, const QString& establishment = QStringLiteral("Centro")) {
    const UserProfile stored = UserProfile::defaultProfile().copyWith({
        .company = company,
        .currentEstablishment = establishment,
        .token = QStringLiteral("tok-123"),
        .availableCompanies = QList<CompanyInfo>{company},
    });
    store->setString(ProfileService::profileKey(), QString::fromUtf8(JsonValues::dumpUtf8(stored.toJson())));
    QCoro::waitFor(service().init());
    ASSERT_TRUE(service().isAuthenticated());
    // How the start-up refresh failed (answered or late under load) is not what a test looks at.
    backend.clearRequests();
    logLines.clear();
  }

  // Ends the session at once and, with `next`, starts that user's session the way a restart does;
  // runs inside a fake server's handler, for answers that arrive after their session ended.
  void switchSession(const std::optional<UserProfile>& next) {
    QCoro::waitFor(service().logout());
    if (!next) return;
    store->setString(ProfileService::profileKey(), QString::fromUtf8(JsonValues::dumpUtf8(next->toJson())));
    // Its refresh fails at once, without a second request to the server that is answering now.
    AppSettings::instance().overrideBaseUrl(QStringLiteral("http://127.0.0.1:1"));
    QCoro::waitFor(service().init());
    AppSettings::instance().overrideBaseUrl(backend.baseUrl());
  }
  static UserProfile otherUser() {
    return UserProfile::defaultProfile().copyWith({.userName = QStringLiteral("Beto"),
                                                   .company = shop(),
                                                   .currentEstablishment = QStringLiteral("Centro"),
                                                   .token = QStringLiteral("tok-beto"),
                                                   .availableCompanies = QList<CompanyInfo>{shop()},
                                                   .creditsBalance = 80});
  }

  // Ana and Beto of Bodega Sol's Centro, each with the e-mail that tells whose account it is.
  static UserProfile anaAccount() {
    return withEmail(UserProfile::defaultProfile().copyWith({.userName = QStringLiteral("Ana Ríos"),
                                                             .company = shop(),
                                                             .currentEstablishment = QStringLiteral("Centro"),
                                                             .token = QStringLiteral("tok-ana"),
                                                             .availableCompanies = QList<CompanyInfo>{shop()}}),
                     "ana@bodegasol.pe");
  }
  static UserProfile betoAccount() { return withEmail(otherUser(), "beto@bodegasol.pe"); }
  static UserProfile withEmail(const UserProfile& profile, const char* email) {
    Json stored = profile.toJson();
    stored["email"] = email;
    return UserProfile::fromJson(stored);
  }

  QTemporaryDir keyDir;
  std::unique_ptr<KeyFileDataProtection> protection;
  std::unique_ptr<EndedSessionRecord> endedRecord;
  std::shared_ptr<MemoryPreferencesStore> store;
  std::shared_ptr<FixedClock> clock;
  QStringList logLines;
  FakeBackend backend;
};
