#pragma once
// Common ground for the business-context suites: fresh services, an in-memory preferences store
// and a protection fake, so choosing an establishment goes through the profile service as in a run.
#include "core/preferences_store.h"
#include "models/company_info.h"
#include "platform/data_protection.h"
#include "services/context/business_context_service.h"
#include "services/session/profile_service.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <utility>

// Stores the profile readably; this suite never reads it back.
class ClearDataProtection : public DataProtection {
 public:
  std::optional<QByteArray> protect(const QByteArray& clear) override { return clear; }
  std::optional<QByteArray> unprotect(const QByteArray& protectedText) override { return protectedText; }
};

class ContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PreferencesStore::setInstance(std::make_shared<MemoryPreferencesStore>());
    DataProtection::setInstance(&_protection);
    ProfileService::instance().resetForTests();
    context().resetForTests();
  }

  void TearDown() override {
    context().resetForTests();
    ProfileService::instance().resetForTests();
    DataProtection::setInstance(nullptr);
    PreferencesStore::setInstance(nullptr);
  }

  static BusinessContextService& context() { return BusinessContextService::instance(); }

  // A company whose establishments carry the given platform ids, in order.
  static CompanyInfo company(std::initializer_list<std::pair<QString, qint64>> establishments) {
    CompanyInfo info;
    info.id = 7;
    info.name = QStringLiteral("Bodega Las Lomas");
    for (const auto& [name, id] : establishments) {
      info.establishments << name;
      info.establishmentIds.insert(name, id);
    }
    return info;
  }

  // Switches establishment the way the account dialog does.
  static void select(const CompanyInfo& company, const QString& establishment) {
    QCoro::waitFor(ProfileService::instance().setCompany(company, establishment));
  }

 private:
  ClearDataProtection _protection;
};
