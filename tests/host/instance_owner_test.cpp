#include "platform/instance_owner.h"
#include "support/full_disk.h"
#include "support/hang_bound.h"
#include "support/host_process.h"
#include "support/read_only_folder.h"

#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>
#include <rapidcheck/state.h>

#include <csignal>
#include <memory>
#include <optional>

namespace {

// The helper on `configDir`, started and past its first line ("owner" or "second").
struct OtherProcess {
  std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
  QByteArray role;

  explicit OtherProcess(const QString& configDir, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    process->setProcessEnvironment(environment);
    process->start(QStringLiteral(IXA_INSTANCE_OWNER_HELPER), {configDir});
    role = nextLine();
  }
  ~OtherProcess() {
    process->kill();
    process->waitForFinished(kHangBoundMs);
  }
  // Runs this process's events meanwhile: an owner here answers the helper.
  QByteArray nextLine() {
    if (!QTest::qWaitFor([&] { return process->canReadLine() || process->state() == QProcess::NotRunning; }, kHangBoundMs)) return {};
    return process->readLine().trimmed();
  }
  void freeze() { ::kill(static_cast<pid_t>(process->processId()), SIGSTOP); }
};

// What a power cut leaves in place of the lock.
void damageLock(const QString& configDir, const QByteArray& left) {
  QFile lock(configDir + QStringLiteral("/ixa.lock"));
  lock.open(QIODevice::WriteOnly | QIODevice::Truncate);
  lock.write(left);
}

// A process of the same user that listens where the owner would, and never answers.
std::unique_ptr<QLocalServer> squatter(const QString& configDir) {
  auto server = std::make_unique<QLocalServer>();
  QLocalServer::removeServer(InstanceOwner::serverNameFor(configDir));
  server->listen(InstanceOwner::serverNameFor(configDir));
  return server;
}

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

TEST(InstanceOwner, ADamagedLockWithNobodyAnsweringIsTakenOver) {
  for (const QByteArray& left : {QByteArray(), QByteArray(3, '\0'), QByteArray("\xff\xfe garbage\n\n\n")}) {
    QTemporaryDir config;
    damageLock(config.path(), left);
    InstanceOwner start(config.path());
    EXPECT_TRUE(start.isOwner()) << left.toHex().toStdString();
  }
}

// Where nothing can be written nobody else can be writing either: a lock no live process holds does
// not end the start there, whoever's it was; one a live process holds still does.
TEST(InstanceOwner, AStaleLockInAFolderThatTakesNoWritesKeepsNoStartOut) {
  enum class Left { killedOwner, endedOwnerHere, damaged, frozenOwner };
  for (const Left left : {Left::killedOwner, Left::endedOwnerHere, Left::damaged, Left::frozenOwner}) {
    SCOPED_TRACE(static_cast<int>(left));
    QTemporaryDir config;
    std::optional<OtherProcess> there;
    std::optional<InstanceOwner> here;
    if (left == Left::damaged) {
      damageLock(config.path(), QByteArray(3, '\0'));
    } else if (left == Left::endedOwnerHere) {
      here.emplace(config.path());
      ASSERT_TRUE(here->isOwner());
    } else {
      there.emplace(config.path());
      ASSERT_EQ(there->role, "owner");
    }
    ReadOnlyFolder readOnly(config.path());
    ASSERT_TRUE(readOnly.holds());
    if (left == Left::killedOwner) there.reset();
    if (left == Left::frozenOwner) there->freeze();
    here.reset();
    ASSERT_TRUE(QFile::exists(config.filePath(QStringLiteral("ixa.lock"))));

    InstanceOwner start(config.path());
    EXPECT_EQ(start.isOwner(), left != Left::frozenOwner);
  }
}

TEST(InstanceOwner, TheLockHolderWinsOverAListenerThatIsNoOwner) {
  QTemporaryDir config;
  const auto listener = squatter(config.path());
  ASSERT_TRUE(listener->isListening());
  InstanceOwner start(config.path());
  ASSERT_TRUE(start.isOwner());
  int forwards = 0;
  QObject::connect(&start, &InstanceOwner::comeForwardAsked, [&] { ++forwards; });
  OtherProcess later(config.path());
  EXPECT_EQ(later.role, "second");
  EXPECT_EQ(later.nextLine(), "asked");
  EXPECT_EQ(forwards, 1);
}

TEST(InstanceOwner, AFrozenOwnerIsNotToldAsBroughtForward) {
  QTemporaryDir config;
  OtherProcess first(config.path());
  ASSERT_EQ(first.role, "owner");
  first.freeze();
  InstanceOwner second(config.path());
  EXPECT_FALSE(second.isOwner());
  EXPECT_FALSE(second.askOwnerToComeForward());
}

// The program itself, started beside a frozen owner: it says why it cannot go on, in Spanish, in
// the log and in a message that stays until the user closes it.
TEST(InstanceOwner, AStartThatFindsTheOwnerFrozenSaysWhyAndWaitsToBeRead) {
  QTemporaryDir config;
  OtherProcess first(config.path());
  ASSERT_EQ(first.role, "owner");
  first.freeze();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
  environment.insert(QStringLiteral("IXA_CONFIG_DIR"), config.path());
  QProcess host;
  host.setProcessEnvironment(environment);
  host.start(hostBundleDir() + QStringLiteral("/korvalis_ixa"));
  const QByteArray reason = QStringLiteral("IXA ya está abierto en este equipo, pero no responde.").toUtf8();
  QByteArray errors;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    errors += host.readAllStandardError();
    return errors.contains(reason) || host.state() == QProcess::NotRunning;
  }, kHangBoundMs));
  EXPECT_TRUE(errors.contains(reason)) << errors.constData();
  EXPECT_EQ(host.state(), QProcess::Running);
  host.kill();
  host.waitForFinished(kHangBoundMs);
}

TEST(InstanceOwner, AStartWithAnotherHomeOnTheSameConfigFolderReachesTheOwner) {
  QTemporaryDir config;
  QTemporaryDir otherHome;
  InstanceOwner first(config.path());
  ASSERT_TRUE(first.isOwner());
  int forwards = 0;
  QObject::connect(&first, &InstanceOwner::comeForwardAsked, [&] { ++forwards; });
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("HOME"), otherHome.path());
  OtherProcess later(config.path(), environment);
  EXPECT_EQ(later.role, "second");
  EXPECT_EQ(later.nextLine(), "asked");
  EXPECT_EQ(forwards, 1);
}

TEST(InstanceOwner, EachConfigFolderHasItsOwnOwner) {
  QTemporaryDir one;
  QTemporaryDir other;
  InstanceOwner first(one.path());
  InstanceOwner elsewhere(other.path());
  EXPECT_TRUE(first.isOwner());
  EXPECT_TRUE(elsewhere.isOwner());
}

// Starts here or in another process, owners that end (here cleanly, there killed) or freeze, a
// disk that fills up and frees again, a folder that stops and starts taking writes, a lock damaged by
// a power cut and a listener that is no owner, in any order: every start finds exactly the owner the
// model names, becomes the owner only when there is none, and otherwise brings that owner forward
// once, or, with the owner frozen, is told it did not answer. A start on a full disk or in a folder
// that takes no writes, where no lock can be written or a stale one removed, still opens its window;
// an owner that took no lock there is no owner to a start once it is frozen.
struct Model {
  bool owned = false;
  bool ownedHere = false;
  bool frozen = false;
  bool full = false;
  bool readOnly = false;
  bool lockless = false;

  bool startTakesOver() const { return !owned || (frozen && lockless); }
  void takenOver(bool here) {
    owned = true;
    ownedHere = here;
    frozen = false;
    lockless = full || readOnly;
  }
};

struct World {
  QTemporaryDir config;
  std::unique_ptr<InstanceOwner> ownerHere;
  std::unique_ptr<OtherProcess> ownerThere;
  std::unique_ptr<QLocalServer> squatter;
  int forwardsHere = 0;
  std::optional<FullDisk> full;
  // Last, so the folder takes writes again before the owners end and the folder goes.
  std::optional<ReadOnlyFolder> readOnly;

  // Since `before` forwards here: an owner here may have come forward while a start there waited.
  void expectOneForward(int before) {
    if (ownerHere) {
      RC_ASSERT(QTest::qWaitFor([&] { return forwardsHere == before + 1; }, kHangBoundMs));
    } else {
      RC_ASSERT(ownerThere->nextLine() == QByteArray("forward"));
    }
  }
};

using Step = rc::state::Command<Model, World>;

// A second start in this process could not hear its own owner's answer.
struct StartHere : Step {
  void checkPreconditions(const Model& m) const override { RC_PRE(!m.ownedHere); }
  void apply(Model& m) const override {
    if (m.startTakesOver()) m.takenOver(true);
  }
  void run(const Model& m, World& w) const override {
    const int before = w.forwardsHere;
    auto start = std::make_unique<InstanceOwner>(w.config.path());
    RC_ASSERT(start->isOwner() == m.startTakesOver());
    if (m.startTakesOver()) {
      QObject::connect(start.get(), &InstanceOwner::comeForwardAsked, [&w] { ++w.forwardsHere; });
      w.ownerHere = std::move(start);
      return;
    }
    RC_ASSERT(start->askOwnerToComeForward() == !m.frozen);
    if (!m.frozen) w.expectOneForward(before);
  }
  void show(std::ostream& os) const override { os << "start here"; }
};

struct StartThere : Step {
  void apply(Model& m) const override {
    if (m.startTakesOver()) m.takenOver(false);
  }
  void run(const Model& m, World& w) const override {
    const int before = w.forwardsHere;
    auto start = std::make_unique<OtherProcess>(w.config.path());
    RC_ASSERT(start->role == QByteArray(m.startTakesOver() ? "owner" : "second"));
    if (m.startTakesOver()) {
      w.ownerThere = std::move(start);
      return;
    }
    RC_ASSERT(start->nextLine() == QByteArray(m.frozen ? "unanswered" : "asked"));
    if (!m.frozen) w.expectOneForward(before);
  }
  void show(std::ostream& os) const override { os << "start in another process"; }
};

struct OwnerEnds : Step {
  void checkPreconditions(const Model& m) const override { RC_PRE(m.owned); }
  void apply(Model& m) const override { m = Model{.full = m.full, .readOnly = m.readOnly}; }
  void run(const Model&, World& w) const override {
    w.ownerHere.reset();
    w.ownerThere.reset();
  }
  void show(std::ostream& os) const override { os << "the owner ends"; }
};

struct OwnerFreezes : Step {
  void checkPreconditions(const Model& m) const override { RC_PRE(m.owned && !m.ownedHere && !m.frozen); }
  void apply(Model& m) const override { m.frozen = true; }
  void run(const Model&, World& w) const override { w.ownerThere->freeze(); }
  void show(std::ostream& os) const override { os << "the owner in another process freezes"; }
};

// Files the processes started from here write fail too: the limit passes on to them.
struct DiskFillsOrFrees : Step {
  void apply(Model& m) const override { m.full = !m.full; }
  void run(const Model&, World& w) const override {
    if (w.full) {
      w.full.reset();
    } else {
      w.full.emplace();
    }
  }
  void show(std::ostream& os) const override { os << "the disk fills up or frees"; }
};

// The power cut ends the owner too.
struct PowerCut : Step {
  std::string left = *rc::gen::container<std::string>(rc::gen::element('\0', '1', '\n', 'x', '\xff')).as("lock left");
  void checkPreconditions(const Model& m) const override { RC_PRE(!m.full); }
  void apply(Model& m) const override { m = Model{.readOnly = m.readOnly}; }
  void run(const Model&, World& w) const override {
    w.ownerHere.reset();
    w.ownerThere.reset();
    damageLock(w.config.path(), QByteArray::fromStdString(left));
  }
  void show(std::ostream& os) const override { os << "a power cut leaves the lock as '" << QByteArray::fromStdString(left).toHex().toStdString() << "'"; }
};

struct FolderTakesNoWritesOrTakesThemAgain : Step {
  void apply(Model& m) const override { m.readOnly = !m.readOnly; }
  void run(const Model&, World& w) const override {
    if (w.readOnly) {
      w.readOnly.reset();
    } else {
      w.readOnly.emplace(w.config.path());
      RC_ASSERT(w.readOnly->holds());
    }
  }
  void show(std::ostream& os) const override { os << "the config folder stops or starts taking writes"; }
};

struct ListenerMoves : Step {
  void checkPreconditions(const Model& m) const override { RC_PRE(!m.owned); }
  void run(const Model&, World& w) const override { w.squatter = squatter(w.config.path()); }
  void show(std::ostream& os) const override { os << "a listener that is no owner takes the owner's place"; }
};

RC_GTEST_PROP(InstanceOwnerModel, OneOwnerPerConfigFolderAndEveryLaterStartBringsItForward, ()) {
  // Short walks, and rarely a frozen owner or a listener: a start in another process costs a
  // process, and one that meets a listener that does not answer waits for it.
  const auto next = [](const Model& m) {
    return rc::gen::weightedOneOf<std::shared_ptr<const Step>>(
        {{6, rc::state::gen::execOneOfWithArgs<StartHere, StartThere, OwnerEnds, DiskFillsOrFrees, PowerCut,
                                                   FolderTakesNoWritesOrTakesThemAgain>()(m)},
         {1, rc::state::gen::execOneOfWithArgs<OwnerFreezes, ListenerMoves>()(m)}});
  };
  const auto steps = *rc::gen::resize(8, rc::state::gen::commands(Model{}, next));
  Model model;
  World world;
  for (const auto& step : steps) {
    step->run(model, world);
    step->apply(model);
  }
}

}  // namespace
