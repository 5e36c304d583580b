#pragma once
// The team fixture signed in at the shop, with the workspace's timers on virtual time.
#include "screens/team/team_workspace_controller.h"
#include "screens/team/team_workspace_view_inputs.h"
#include "services/team/team_workspace_rules.h"
#include "support/virtual_timers.h"
#include "team_fixture.h"

class WorkspaceTest : public TeamTest {
 protected:
  void SetUp() override {
    TeamTest::SetUp();
    timers = std::make_shared<VirtualTimers>(clock);
    ScreenTimers::setInstance(timers);
    signInAtShop();
  }
  void TearDown() override {
    ScreenTimers::setInstance(nullptr);
    TeamTest::TearDown();
  }

  std::shared_ptr<VirtualTimers> timers;
};
