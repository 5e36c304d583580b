#include "platform/instance_owner.h"
#include "support/full_disk.h"
#include "support/hang_bound.h"
#include "support/host_process.h"
#include "support/read_only_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// Owners here (this test) and there (the helper) are both the program to each other.
class OwnerPrograms : public ::testing::Environment {
 public:
  void SetUp() override {
    const QStringList programs{QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath(),
                               QFileInfo(QStringLiteral(IXA_INSTANCE_OWNER_HELPER)).canonicalFilePath()};
    InstanceOwner::setOwnerPrograms(programs);
    qputenv("IXA_TEST_OWNER_PROGRAMS", programs.join(QDir::listSeparator()).toUtf8());
  }
};
const auto* const ownerPrograms = ::testing::AddGlobalTestEnvironment(new OwnerPrograms);

// The helper copied elsewhere: another program, whatever it answers.
QString anotherProgram() {
  static QTemporaryDir folder;
  static const QString copy = [] {
    const QString path = folder.filePath(QStringLiteral("another_program"));
    QFile::copy(QStringLiteral(IXA_INSTANCE_OWNER_HELPER), path);
    return path;
  }();
  return copy;
}

// The helper on `configDir`, started and past its first line ("owner", "second" or "squatting").
struct OtherProcess {
  std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
  QByteArray role;

  explicit OtherProcess(const QString& configDir, const QStringList& options = {},
                        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    process->setProcessEnvironment(environment);
    // A listener that is no owner runs as another program.
    process->start(options.contains(QStringLiteral("squat")) ? anotherProgram() : QStringLiteral(IXA_INSTANCE_OWNER_HELPER),
                   QStringList{configDir} + options);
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

// A listener of the same user where the owner would listen, that never answers.
std::unique_ptr<QLocalServer> silentSquatter(const QString& configDir) {
  auto server = std::make_unique<QLocalServer>();
  QLocalServer::removeServer(InstanceOwner::serverNameFor(configDir));
  server->listen(InstanceOwner::serverNameFor(configDir));
  return server;
}

// An owner a later start cannot reach: frozen, or alive with its name taken by a listener that
// answers as an owner does.
struct OwnerOutOfReach {
  OtherProcess first;
  std::optional<OtherProcess> listener;

  OwnerOutOfReach(const QString& configDir, bool frozen) : first(configDir) {
    if (first.role != "owner") return;
    if (frozen) first.freeze();
    else listener.emplace(configDir, QStringList{QStringLiteral("squat")});
  }
  bool ready() const { return first.role == "owner" && (!listener || listener->role == "squatting"); }
};

// A later start in another process finds `owner` and brings it forward once.
void expectALaterStartBringsItForward(InstanceOwner& owner, const QString& configDir,
                                      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  int forwards = 0;
  QObject counting;
  QObject::connect(&owner, &InstanceOwner::comeForwardAsked, &counting, [&] { ++forwards; });
  OtherProcess later(configDir, {}, environment);
  EXPECT_EQ(later.role, "second");
  EXPECT_EQ(later.nextLine(), "asked");
  EXPECT_TRUE(QTest::qWaitFor([&] { return forwards == 1; }, kHangBoundMs));
}

TEST(InstanceOwner, ASecondStartBringsTheOwnerForwardAndAKilledOwnerIsTakenOver) {
  QTemporaryDir config;
  {
    OtherProcess first(config.path());
    ASSERT_EQ(first.role, "owner");
    InstanceOwner second(config.path());
    EXPECT_FALSE(second.isOwner());
    EXPECT_EQ(second.askOwnerToComeForward(), InstanceOwner::OwnerReply::answered);
    EXPECT_EQ(first.nextLine(), "forward");
  }
  // The first one was killed: its lock is stale, and its socket is not in the way.
  InstanceOwner next(config.path());
  ASSERT_TRUE(next.isOwner());
  expectALaterStartBringsItForward(next, config.path());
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

// Silent, or answering "here" to every question as an owner would, a listener that holds no lock
// keeps no start from the folder, also where no lock can be written: the start owns it, takes the
// name over and later starts reach it.
TEST(InstanceOwner, TheLockHolderWinsOverAListenerThatIsNoOwner) {
  for (const auto& [answers, writable] : {std::pair{false, true}, {true, true}, {false, false}, {true, false}}) {
    SCOPED_TRACE(std::string(answers ? "answering" : "silent") + (writable ? "" : ", no lock can be written"));
    QTemporaryDir config;
    std::optional<ReadOnlyFolder> readOnly;
    if (!writable) {
      readOnly.emplace(config.path());
      ASSERT_TRUE(readOnly->holds());
    }
    std::unique_ptr<QLocalServer> silent;
    std::optional<OtherProcess> answering;
    if (answers) {
      answering.emplace(config.path(), QStringList{QStringLiteral("squat")});
      ASSERT_EQ(answering->role, "squatting");
    } else {
      silent = silentSquatter(config.path());
      ASSERT_TRUE(silent->isListening());
    }
    InstanceOwner start(config.path());
    ASSERT_TRUE(start.isOwner());
    expectALaterStartBringsItForward(start, config.path());
  }
}

// An owner frozen, or one whose name a listener took that answers as an owner does: the later start
// is told that the owner did not answer, never that it came forward.
TEST(InstanceOwner, AnOwnerThatCannotHearTheStartIsNotToldAsBroughtForward) {
  for (const bool frozen : {true, false}) {
    SCOPED_TRACE(frozen ? "frozen" : "its name taken");
    QTemporaryDir config;
    const OwnerOutOfReach owner(config.path(), frozen);
    ASSERT_TRUE(owner.ready());
    InstanceOwner second(config.path());
    EXPECT_FALSE(second.isOwner());
    EXPECT_EQ(second.askOwnerToComeForward(), frozen ? InstanceOwner::OwnerReply::silent : InstanceOwner::OwnerReply::nameTaken);
  }
}

// The program itself, started beside an owner it cannot reach: it says why it cannot go on, in
// Spanish, in the log and in a message that stays until the user closes it; a frozen owner's window
// comes once it is free, but one whose name another program took never hears the start.
TEST(InstanceOwner, AStartThatCannotReachTheOwnerSaysWhyAndWaitsToBeRead) {
  for (const bool frozen : {true, false}) {
    SCOPED_TRACE(frozen ? "frozen" : "its name taken");
    QTemporaryDir config;
    const OwnerOutOfReach owner(config.path(), frozen);
    ASSERT_TRUE(owner.ready());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    environment.insert(QStringLiteral("IXA_CONFIG_DIR"), config.path());
    QProcess host;
    host.setProcessEnvironment(environment);
    host.start(hostBundleDir() + QStringLiteral("/korvalis_ixa"));
    const QByteArray reason =
        (frozen ? QStringLiteral("IXA ya está abierto en este equipo, pero no responde.")
                : QStringLiteral("IXA ya está abierto en este equipo, pero otro programa ocupa el canal"))
            .toUtf8();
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
}

// The program ended by the system (a shutdown, its terminal closed, Ctrl+C) ends as a closed window
// ends it: it leaves neither lock nor socket, and the next start finds nothing to take over.
TEST(InstanceOwner, TheProgramEndedByTheSystemLeavesNeitherLockNorSocket) {
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(number);
    QTemporaryDir config;
    const QString lock = config.filePath(QStringLiteral("ixa.lock"));
    const QString socket = InstanceOwner::serverNameFor(config.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("IXA_CONFIG_DIR"), config.path());
    QProcess host;
    host.setProcessEnvironment(environment);
    host.start(hostBundleDir() + QStringLiteral("/korvalis_ixa"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(lock) && QFile::exists(socket); }, kHangBoundMs));
    ::kill(static_cast<pid_t>(host.processId()), number);
    ASSERT_TRUE(host.waitForFinished(kHangBoundMs));
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().constData();
    EXPECT_FALSE(QFile::exists(lock));
    EXPECT_FALSE(QFile::exists(socket));
  }
}

TEST(InstanceOwner, AStartWithAnotherHomeOnTheSameConfigFolderReachesTheOwner) {
  QTemporaryDir config;
  QTemporaryDir otherHome;
  InstanceOwner first(config.path());
  ASSERT_TRUE(first.isOwner());
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("HOME"), otherHome.path());
  expectALaterStartBringsItForward(first, config.path(), environment);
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
// a power cut and a listener that is no owner (silent, or answering as an owner would), in any order:
// every start finds exactly the owner the model names, becomes the owner only when there is none, and
// otherwise brings that owner forward once, or, with the owner frozen, is told it did not answer. The
// lock decides: a start that can take it owns the folder whatever listens; an owner that took no lock
// (a full disk, a folder that takes no writes) takes it when a later start asks, if it can then, and
// is no owner to a start once it is frozen. Only where no lock can be written does an answer count,
// and only an owner's: a listener that is not this program is never taken for one.
struct Model {
  bool owned = false;
  bool ownedHere = false;
  bool frozen = false;
  bool full = false;
  bool readOnly = false;
  bool lockless = false;
  // A process keeps the size limit it started under: the owner there cannot write while it lives.
  bool ownerStartedFull = false;
  enum class Listener { none, silent, answering } listener = Listener::none;

  // Whether a start now can write the lock (it starts under the limit of the moment).
  bool startCanLock() const { return !full && !readOnly; }
  // A lockless owner that answers takes the lock when asked, where it can write.
  bool ownerTakesLockWhenAsked() const {
    return owned && lockless && !frozen && !readOnly && (ownedHere ? !full : !ownerStartedFull);
  }
  // A listener that is no owner runs another program: its answer never counts.
  bool answers() const { return owned && !frozen; }
  bool startTakesOver() const {
    if (owned && (!lockless || ownerTakesLockWhenAsked())) return false;
    return startCanLock() || !answers();
  }
  void started(bool here) {
    if (startTakesOver()) {
      lockless = !startCanLock();
      owned = true;
      ownedHere = here;
      frozen = false;
      ownerStartedFull = !here && full;
      // It listens under the name, and the listener there is no longer reached.
      listener = Listener::none;
    } else if (ownerTakesLockWhenAsked()) {
      lockless = false;
    }
  }
};

struct World {
  QTemporaryDir config;
  std::unique_ptr<InstanceOwner> ownerHere;
  std::unique_ptr<OtherProcess> ownerThere;
  std::unique_ptr<QLocalServer> silentListener;
  std::unique_ptr<OtherProcess> answeringListener;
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
  void apply(Model& m) const override { m.started(true); }
  void run(const Model& m, World& w) const override {
    const int before = w.forwardsHere;
    auto start = std::make_unique<InstanceOwner>(w.config.path());
    RC_ASSERT(start->isOwner() == m.startTakesOver());
    if (m.startTakesOver()) {
      QObject::connect(start.get(), &InstanceOwner::comeForwardAsked, [&w] { ++w.forwardsHere; });
      w.ownerHere = std::move(start);
      return;
    }
    RC_ASSERT((start->askOwnerToComeForward() == InstanceOwner::OwnerReply::answered) == m.answers());
    if (m.owned && !m.frozen) w.expectOneForward(before);
  }
  void show(std::ostream& os) const override { os << "start here"; }
};

struct StartThere : Step {
  void apply(Model& m) const override { m.started(false); }
  void run(const Model& m, World& w) const override {
    const int before = w.forwardsHere;
    auto start = std::make_unique<OtherProcess>(w.config.path());
    RC_ASSERT(start->role == QByteArray(m.startTakesOver() ? "owner" : "second"));
    if (m.startTakesOver()) {
      w.ownerThere = std::move(start);
      return;
    }
    RC_ASSERT(start->nextLine() == QByteArray(m.answers() ? "asked" : "unanswered"));
    if (m.owned && !m.frozen) w.expectOneForward(before);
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

// Files the processes started from here write fail too: the limit passes on to them, and stays with
// them when the disk frees here, which no real disk does: it frees only once such an owner has ended.
struct DiskFillsOrFrees : Step {
  void checkPreconditions(const Model& m) const override { RC_PRE(!(m.full && m.ownerStartedFull)); }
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
  void apply(Model& m) const override { m = Model{.readOnly = m.readOnly, .listener = m.listener}; }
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
  bool answering = *rc::gen::arbitrary<bool>().as("answers as an owner");
  void checkPreconditions(const Model& m) const override { RC_PRE(!m.owned); }
  void apply(Model& m) const override { m.listener = answering ? Model::Listener::answering : Model::Listener::silent; }
  void run(const Model&, World& w) const override {
    w.silentListener.reset();
    w.answeringListener.reset();
    if (answering) {
      w.answeringListener = std::make_unique<OtherProcess>(w.config.path(), QStringList{QStringLiteral("squat")});
      RC_ASSERT(w.answeringListener->role == QByteArray("squatting"));
    } else {
      w.silentListener = silentSquatter(w.config.path());
    }
  }
  void show(std::ostream& os) const override {
    os << "a listener that is no owner takes the owner's place, " << (answering ? "answering as an owner" : "silent");
  }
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
