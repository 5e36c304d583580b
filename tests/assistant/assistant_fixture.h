#pragma once
// Common ground for the assistant suites: fresh services, an in-memory preferences store and a
// fixed clock, so every test starts from the state of a new run.
#include "core/clock.h"
#include "core/preferences_store.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/session/profile_service.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable failure output for texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

class AssistantTest : public ::testing::Test {
 protected:
  static constexpr qint64 kNowMs = 1767225600000;  // 2026-01-01 00:00 UTC

  void SetUp() override {
    PreferencesStore::setInstance(std::make_shared<MemoryPreferencesStore>());
    Clock::setInstance(std::make_shared<FixedClock>(kNowMs));
    ProfileService::instance().resetForTests();
    agent().resetForTests();
  }

  void TearDown() override {
    agent().resetForTests();
    ProfileService::instance().resetForTests();
    Clock::setInstance(nullptr);
    PreferencesStore::setInstance(nullptr);
  }

  static IxaAgentService& agent() { return IxaAgentService::instance(); }

  static void setUserName(const QString& name) { QCoro::waitFor(ProfileService::instance().setUserName(name)); }

  // Adds `turns` answered exchanges to the history.
  static void addTurns(int turns) {
    for (int turn = 0; turn < turns; ++turn) {
      agent()._appendHistoryTurn(QStringLiteral("q%1").arg(turn), QStringLiteral("a%1").arg(turn));
    }
  }
};
