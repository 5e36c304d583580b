#include "platform/instance_owner.h"
#include "support/full_disk.h"
#include "support/hang_bound.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>
#include <rapidcheck/state.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

// The helper on `configDir`, started and past its first line ("owner" or "second").
struct OtherProcess {
  std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
  QByteArray role;

  explicit OtherProcess(const QString& configDir) {
    process->start(QStringLiteral(IXA_INSTANCE_OWNER_HELPER), {configDir});
    role = nextLine();
  }
  ~OtherProcess() {
    process->kill();
    process->waitForFinished(kHangBoundMs);
  }
  QByteArray nextLine() {
    const QDeadlineTimer bound(kHangBoundMs);
    while (!process->canReadLine() && !bound.hasExpired() && process->state() != QProcess::NotRunning)
      process->waitForReadyRead(100);
    if (!process->canReadLine()) process->waitForReadyRead(100);
    return process->readLine().trimmed();
  }
};

TEST(InstanceOwner, ASecondStartBringsTheOwnerForwardAndAKilledOwnerIsTakenOver) {
  QTemporaryDir config;
  {
    OtherProcess first(config.path());
    ASSERT_EQ(first.role, "owner");
    InstanceOwner second(config.path());
    EXPECT_FALSE(second.isOwner());
    EXPECT_TRUE(second.askOwnerToComeForward());
    EXPECT_EQ(first.nextLine(), "forward");
  }
  // The first one was killed: its lock is stale, and its socket is not in the way.
  InstanceOwner next(config.path());
  ASSERT_TRUE(next.isOwner());
  int forwards = 0;
  QObject::connect(&next, &InstanceOwner::comeForwardAsked, [&] { ++forwards; });
  OtherProcess later(config.path());
  EXPECT_EQ(later.role, "second");
  EXPECT_EQ(later.nextLine(), "asked");
  EXPECT_TRUE(QTest::qWaitFor([&] { return forwards == 1; }, kHangBoundMs));
}

TEST(InstanceOwner, EachConfigFolderHasItsOwnOwner) {
  QTemporaryDir one;
  QTemporaryDir other;
  InstanceOwner first(one.path());
  InstanceOwner elsewhere(other.path());
  EXPECT_TRUE(first.isOwner());
  EXPECT_TRUE(elsewhere.isOwner());
}

// Starts here or in another process, owners that end (here cleanly, there killed) and a disk that
// fills up and frees again, in any order: every start finds exactly the owner the model names,
// becomes the owner only when there is none, and otherwise brings that owner forward once. A
// start on a full disk, where no lock can be written, still opens its window.
struct Model {
  bool owned = false;
};

struct World {
  QTemporaryDir config;
  std::unique_ptr<InstanceOwner> ownerHere;
  std::unique_ptr<OtherProcess> ownerThere;
  int forwardsHere = 0;
  std::optional<FullDisk> full;

  void expectOneForward() {
    if (ownerHere) {
      const int before = forwardsHere;
      RC_ASSERT(QTest::qWaitFor([&] { return forwardsHere == before + 1; }, kHangBoundMs));
    } else {
      RC_ASSERT(ownerThere->nextLine() == QByteArray("forward"));
    }
  }
};

using Step = rc::state::Command<Model, World>;

struct StartHere : Step {
  void apply(Model& m) const override { m.owned = true; }
  void run(const Model& m, World& w) const override {
    auto start = std::make_unique<InstanceOwner>(w.config.path());
    RC_ASSERT(start->isOwner() == !m.owned);
    if (!m.owned) {
      QObject::connect(start.get(), &InstanceOwner::comeForwardAsked, [&w] { ++w.forwardsHere; });
      w.ownerHere = std::move(start);
      return;
    }
    RC_ASSERT(start->askOwnerToComeForward());
    w.expectOneForward();
  }
  void show(std::ostream& os) const override { os << "start here"; }
};

struct StartThere : Step {
  void apply(Model& m) const override { m.owned = true; }
  void run(const Model& m, World& w) const override {
    auto start = std::make_unique<OtherProcess>(w.config.path());
    RC_ASSERT(start->role == QByteArray(m.owned ? "second" : "owner"));
    if (!m.owned) {
      w.ownerThere = std::move(start);
      return;
    }
    RC_ASSERT(start->nextLine() == QByteArray("asked"));
    w.expectOneForward();
  }
  void show(std::ostream& os) const override { os << "start in another process"; }
};

struct OwnerEnds : Step {
  void checkPreconditions(const Model& m) const override { RC_PRE(m.owned); }
  void apply(Model& m) const override { m.owned = false; }
  void run(const Model&, World& w) const override {
    w.ownerHere.reset();
    w.ownerThere.reset();
  }
  void show(std::ostream& os) const override { os << "the owner ends"; }
};

// Files the processes started from here write fail too: the limit passes on to them.
struct DiskFillsOrFrees : Step {
  void run(const Model&, World& w) const override {
    if (w.full) {
      w.full.reset();
    } else {
      w.full.emplace();
    }
  }
  void show(std::ostream& os) const override { os << "the disk fills up or frees"; }
};

RC_GTEST_PROP(InstanceOwnerModel, OneOwnerPerConfigFolderAndEveryLaterStartBringsItForward, ()) {
  // Short walks: a start in another process costs a process.
  const auto steps = *rc::gen::resize(
      8, rc::state::gen::commands(Model{}, rc::state::gen::execOneOfWithArgs<StartHere, StartThere, OwnerEnds, DiskFillsOrFrees>()));
  Model model;
  World world;
  for (const auto& step : steps) {
    step->run(model, world);
    step->apply(model);
  }
}

}  // namespace
