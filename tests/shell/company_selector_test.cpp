/*
 * Tests the company and branch picker in two layers. The state tests build a CompanySelectorState
 * straight from a profile and check its marks, texts and fallback choices without a window. The
 * dialog tests start from a signed-in profile written to the store, drive a real dialog by mouse
 * and keyboard, and then look at the profile service and the store. Picks stay pending in the
 * dialog until the save button is pressed. Each pick rebuilds the list, so widgets are looked up
 * again by name or text after settle() instead of being kept across a click.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QRegularExpression>

#include <QToolButton>

#include "widgets/common/ixa_overlay_sheet.h"
#include "screens/ixa_main_screen.h"
#include "screens/ixa_splash_gate.h"
#include "screens/login_screen.h"
#include "shell_fixture.h"
#include "widgets/shell/company_selector_dialog.h"
#include "widgets/common/ixa_chip.h"
#include "support/hang_bound.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

namespace {

// Establishments get platform ids from `firstId` on, so a stored session survives a restart.
CompanyInfo company(qint64 id, const QString& name, QStringList establishments, const QString& ruc = {},
                    qint64 firstId = 0) {
  CompanyInfo info;
  info.id = id;
  info.name = name;
  info.ruc = ruc;
  info.establishments = std::move(establishments);
  for (const QString& establishment : info.establishments) {
    // Ids are handed out in list order, so firstId 7 with Centro and Norte gives 7 and 8. With the
    // default of 0 the map stays empty.
    if (firstId > 0) info.establishmentIds.insert(establishment, firstId++);
  }
  return info;
}

const CompanyInfo kSol = company(9, QStringLiteral("Bodega Sol"), {QStringLiteral("Centro"), QStringLiteral("Norte")},
                                 QStringLiteral("20123456789"), 7);
// Norte is listed here as well as in kSol, so a branch name alone does not tell which company is
// meant; several tests lean on that. The markup in the name checks that it is shown literally. No
// RUC is given, and the branch ids are 21 and 22.
const CompanyInfo kLuna =
    company(12, QStringLiteral("Ferretería <b>Luna</b>"), {QStringLiteral("Norte"), QStringLiteral("Mall")}, {}, 21);
// Without any branches, this company exercises the fallback to Sede Principal.
const CompanyInfo kBare = company(15, QStringLiteral("Taller Sur"), {});

UserProfile profileWith(QList<CompanyInfo> available, const CompanyInfo& current, const QString& establishment) {
  return UserProfile::defaultProfile().copyWith(
      {.company = current, .currentEstablishment = establishment, .availableCompanies = std::move(available)});
}

TEST(CompanySelectorStateTest, ListsAndMarks) {
  // With no available companies, the list still holds the current one, so the selector is not
  // empty.
  const CompanySelectorState lone(profileWith({}, kBare, QStringLiteral("Sede Principal")));
  ASSERT_EQ(lone.companies().size(), 1);
  EXPECT_EQ(lone.companies().first().id, kBare.id);
  EXPECT_EQ(CompanySelectorState::establishmentsOf(kBare), QStringList{QStringLiteral("Sede Principal")});

  // The chip mark ignores case and surrounding blanks, and only ever marks the current company.
  const CompanySelectorState state(profileWith({kSol, kLuna}, kSol, QStringLiteral("  nORTE ")));
  EXPECT_TRUE(state.isCompanySelected(kSol));
  EXPECT_FALSE(state.isCompanySelected(kLuna));
  EXPECT_TRUE(state.isEstablishmentSelected(kSol, QStringLiteral("Norte")));
  EXPECT_FALSE(state.isEstablishmentSelected(kSol, QStringLiteral("Centro")));
  // kLuna has a Norte too, yet its chip stays unmarked because kSol is the current company.
  EXPECT_FALSE(state.isEstablishmentSelected(kLuna, QStringLiteral("Norte")));

  EXPECT_EQ(CompanySelectorState::companyDetail(company(1, QStringLiteral("A"), {QStringLiteral("X")})),
            QStringLiteral("RUC Registrado · 1 sucursal"));
  EXPECT_EQ(CompanySelectorState::companyDetail(kSol), QStringLiteral("RUC 20123456789 · 2 sucursales"));
  // The fallback branch counts as one, which gives the singular text even though the company's own
  // list is empty.
  EXPECT_EQ(CompanySelectorState::companyDetail(kBare), QStringLiteral("RUC Registrado · 1 sucursal"));
  // profileWith() sets only the company, the branch and the list, so the credit figure comes from
  // the default profile.
  EXPECT_EQ(state.creditsBadge(), QStringLiteral("1950 cr."));
  EXPECT_EQ(state.accountLine(), QStringLiteral("Conectado a Korvalis"));
}

TEST(CompanySelectorStateTest, PickingACompanyKeepsTheEstablishmentOnlyOnAnExactMatch) {
  // Picking compares branch names exactly, unlike the chip mark, which ignores case. So mall does
  // not find kLuna's Mall, and the pick falls back to the first in its list, Norte.
  struct Case {
    const char* name;
    QString current;
    CompanyInfo picked;
    QString expected;
  } cases[] = {
      {"same name listed", QStringLiteral("Norte"), kLuna, QStringLiteral("Norte")},
      {"not listed: first", QStringLiteral("Centro"), kLuna, QStringLiteral("Norte")},
      {"differs in case: first", QStringLiteral("mall"), kLuna, QStringLiteral("Norte")},
      {"no establishments", QStringLiteral("Centro"), kBare, QStringLiteral("Sede Principal")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompanySelectorState state(profileWith({kSol, kLuna, kBare}, kSol, c.current));
    state.pickCompany(c.picked);
    EXPECT_EQ(state.current().company.id, c.picked.id);
    EXPECT_EQ(state.current().currentEstablishment, c.expected);
    // A pick replaces the current company and branch but keeps the whole list to choose from.
    EXPECT_EQ(state.current().availableCompanies.size(), 3);
  }
  // A chip of another company selects both.
  CompanySelectorState state(profileWith({kSol, kLuna}, kSol, QStringLiteral("Centro")));
  state.pickEstablishment(kLuna, QStringLiteral("Mall"));
  EXPECT_EQ(state.current().company.id, kLuna.id);
  EXPECT_EQ(state.current().currentEstablishment, QStringLiteral("Mall"));
}

class CompanySelectorDialogTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    const UserProfile profile = profileWith({kSol, kLuna, kBare}, kSol, QStringLiteral("Centro"))
                                    .copyWith({.userName = QStringLiteral("Ana"), .token = QStringLiteral("tok-123")});
    // The profile must be in the store before init() runs, since that is where the service gets
    // the session from. The assertions after it stop a test early if the session was not restored.
    store->setString(ProfileService::profileKey(), QString::fromUtf8(JsonValues::dumpUtf8(profile.toJson())));
    QCoro::waitFor(service().init());
    ASSERT_TRUE(service().isAuthenticated());
    ASSERT_EQ(service().profile().availableCompanies.size(), 3);
  }

  // Finds a box by the exact text of one of its labels, so a name with markup has to be passed as
  // it is. A miss is recorded with ADD_FAILURE because the fatal gtest macros cannot be used in a
  // function that returns a value; chip() and companyRow() then hand the null on.
  static QWidget* companyBox(QWidget* dialog, const QString& name) {
    for (QWidget* box : dialog->findChildren<QWidget*>(QStringLiteral("companyBox"))) {
      for (QLabel* label : box->findChildren<QLabel*>()) {
        if (label->text() == name) return box;
      }
    }
    ADD_FAILURE() << "no company " << name.toStdString();
    return nullptr;
  }

  static QWidget* companyRow(QWidget* dialog, const QString& name) {
    QWidget* box = companyBox(dialog, name);
    // The object name is matched by its beginning only, so what follows companyRow does not
    // matter; value(0) gives null when there is no match.
    return box ? box->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^companyRow"))).value(0) : nullptr;
  }

  static IxaChip* chip(QWidget* dialog, const QString& companyName, const QString& establishment) {
    QWidget* box = companyBox(dialog, companyName);
    if (!box) return nullptr;
    for (IxaChip* chip : box->findChildren<IxaChip*>(QRegularExpression(QStringLiteral("^establishmentChip")))) {
      if (chip->text() == establishment) return chip;
    }
    ADD_FAILURE() << "no chip " << establishment.toStdString();
    return nullptr;
  }

  // A dialog of its own (deleted when it closes), shown and exposed.
  static QPointer<CompanySelectorDialog> openDialog() {
    // The dialog has no parent and deletes itself on closing, so the QPointer handed back turns
    // null then. Tests wait for that null as the sign that the dialog has closed.
    auto* dialog = new CompanySelectorDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    return dialog;
  }

  // Picks rebuild the boxes; the old ones go at the next turn of the event loop.
  static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(CompanySelectorDialogTest, ChoosingAnotherCompanyOrBranchPersistsAndNotifies) {
  const QString storedBefore = store->getString(ProfileService::profileKey()).value_or(QString());
  QSignalSpy changed(&service(), &ProfileService::changed);
  QPointer<CompanySelectorDialog> guard = openDialog();
  CompanySelectorDialog* dialog = guard.data();

  EXPECT_TRUE(companyBox(dialog, kSol.name)->property("selected").toBool());
  EXPECT_TRUE(chip(dialog, kSol.name, QStringLiteral("Centro"))->property("selected").toBool());
  // A server's name is shown as it is, markup and all.
  EXPECT_EQ(companyBox(dialog, kLuna.name)->findChild<QLabel*>()->textFormat(), Qt::PlainText);

  QTest::mouseClick(chip(dialog, kLuna.name, QStringLiteral("Mall")), Qt::LeftButton);
  // The click rebuilt the boxes. Once the old ones are deleted, the lookups below can find only
  // the new ones.
  settle();
  EXPECT_TRUE(companyBox(dialog, kLuna.name)->property("selected").toBool());
  EXPECT_FALSE(companyBox(dialog, kSol.name)->property("selected").toBool());
  EXPECT_TRUE(chip(dialog, kLuna.name, QStringLiteral("Mall"))->property("selected").toBool());
  EXPECT_EQ(changed.size(), 0);  // nothing applied before saving
  // The dialog already marks kLuna, but the service keeps kSol until saving.
  EXPECT_EQ(service().profile().company.id, kSol.id);

  child<QLineEdit>(dialog, "nameField")->setText(QStringLiteral("  Ana María "));
  QTest::mouseClick(child<QPushButton>(dialog, "saveButton"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, kHangBoundMs));

  EXPECT_EQ(service().profile().company.id, kLuna.id);
  EXPECT_EQ(service().profile().currentEstablishment, QStringLiteral("Mall"));
  // The blanks typed around the name are trimmed on saving.
  EXPECT_EQ(service().profile().userName, QStringLiteral("Ana María"));
  EXPECT_GE(changed.size(), 2);  // the name, then the company
  const QString storedAfter = store->getString(ProfileService::profileKey()).value_or(QString());
  EXPECT_NE(storedAfter, storedBefore);
  // What was stored is what a restart reads back.
  service().resetForTests();
  QCoro::waitFor(service().init());
  EXPECT_EQ(service().profile().company.id, kLuna.id);
  EXPECT_EQ(service().profile().currentEstablishment, QStringLiteral("Mall"));
}

TEST_F(CompanySelectorDialogTest, TappingACompanyRowAndSavingABlankName) {
  QPointer<CompanySelectorDialog> guard = openDialog();
  CompanySelectorDialog* dialog = guard.data();
  QTest::mouseClick(companyRow(dialog, kBare.name), Qt::LeftButton);
  settle();
  EXPECT_TRUE(chip(dialog, kBare.name, QStringLiteral("Sede Principal"))->property("selected").toBool());
  child<QLineEdit>(dialog, "nameField")->setText(QStringLiteral("   "));
  // Read before saving, so the check below compares with the name from before the blank entry. The
  // blank name is ignored, while the company picked with it is still applied.
  const QString oldName = service().profile().userName;
  QTest::mouseClick(child<QPushButton>(dialog, "saveButton"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, kHangBoundMs));
  EXPECT_EQ(service().profile().userName, oldName);
  EXPECT_EQ(service().profile().company.id, kBare.id);
  EXPECT_EQ(service().profile().currentEstablishment, QStringLiteral("Sede Principal"));
}

TEST_F(CompanySelectorDialogTest, ClosingDiscardsThePicksAndTheName) {
  // Set before the spy is attached, so a signal from the theme change is not counted against the
  // zero expected below, and before the dialog opens, so the picture is dark.
  service().setDarkMode(true);
  QSignalSpy changed(&service(), &ProfileService::changed);
  QPointer<CompanySelectorDialog> guard = openDialog();
  CompanySelectorDialog* dialog = guard.data();
  saveShot(dialog, "company_selector_dark.png");
  QTest::mouseClick(chip(dialog, kLuna.name, QStringLiteral("Norte")), Qt::LeftButton);
  child<QLineEdit>(dialog, "nameField")->setText(QStringLiteral("Otro"));
  QTest::mouseClick(child<QToolButton>(dialog, "closeButton"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, kHangBoundMs));
  EXPECT_EQ(changed.size(), 0);
  EXPECT_EQ(service().profile().company.id, kSol.id);
  EXPECT_NE(service().profile().userName, QStringLiteral("Otro"));
}

TEST_F(CompanySelectorDialogTest, SignOutFromTheDialogReturnsToTheLoginScreen) {
  IxaSplashGate gate;
  gate.resize(900, 700);
  gate.show();
  // SetUp() left the service signed in, so the gate shows the main screen straight away instead of
  // the login.
  ASSERT_NE(qobject_cast<IxaMainScreen*>(gate.currentScreen()), nullptr);
  bool closed = false;
  // The lambda captures nothing and takes parameters, because the lambda object is gone after this
  // statement while the coroutine is still waiting; parameters live on in the coroutine. The flag
  // is a reference, so the test waits for it at the end before its local goes away.
  [](QWidget* context, bool& done) -> QCoro::Task<void> {
    co_await CompanySelectorDialog::show(context);
    done = true;
  }(gate.currentScreen(), closed);
  CompanySelectorDialog* dialog = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = gate.findChild<CompanySelectorDialog*>()) != nullptr; }, kHangBoundMs));
  // Modal inside the window: over the backdrop that keeps the page from the keyboard and the mouse.
  EXPECT_EQ(dialog->window(), &gate);
  EXPECT_NE(gate.findChild<IxaOverlaySheet*>(), nullptr);
  QTest::qWait(20);
  saveShot(dialog, "company_selector.png");

  QTest::mouseClick(child<QPushButton>(dialog, "signOutButton"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<IxaLoginScreen*>(gate.currentScreen()) != nullptr; }, kHangBoundMs));
  EXPECT_FALSE(service().isAuthenticated());
  // With the stored profile gone, a restart has no session to bring back.
  EXPECT_FALSE(store->contains(ProfileService::profileKey()));
  // The coroutine awaiting the dialog must resume even though signing out replaced the screen it
  // was opened from.
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed; }, kHangBoundMs));
}

}  // namespace

// Space on a company's row or a branch's chip, reached by Tab, picks it and builds the list again:
// the keys stay on the new row or chip of what was picked, so the next Tab goes on from there.
TEST_F(CompanySelectorDialogTest, APickByTheKeysLeavesThemOnWhatWasPicked) {
  struct Case {
    const char* name;
    std::function<QWidget*(QWidget*)> control;
  } cases[] = {
      {"a branch's chip", [](QWidget* dialog) { return chip(dialog, kLuna.name, QStringLiteral("Mall")); }},
      {"a company's row", [](QWidget* dialog) { return companyRow(dialog, kBare.name); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QPointer<CompanySelectorDialog> dialog = openDialog();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.data()));
    QWidget* control = c.control(dialog.data());
    ASSERT_NE(control, nullptr);
    control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(control->hasFocus());
    // The name is copied before the key press, since the rebuild deletes this control. Afterwards
    // the old pointer is only compared, and the name identifies its successor.
    const QString name = control->objectName();
    QTest::keyClick(control, Qt::Key_Space);
    // Deletes the replaced widgets first, then processEvents() delivers whatever else is queued,
    // so focus is read once things have come to rest.
    settle();
    QCoreApplication::processEvents();
    QWidget* now = QApplication::focusWidget();
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, control);
    EXPECT_EQ(now->objectName(), name);
    EXPECT_TRUE(now->isVisible());
    dialog->close();
    settle();
  }
}

// Whatever the user tabs through and picks by the keys, they are always on a shown control of the
// dialog, and a pick leaves them on the new row or chip of what was picked, now marked chosen.
TEST_F(CompanySelectorDialogTest, TheKeysStayOnAShownControlThroughPicks) {
  enum class Act { tab, backtab, space };
  const auto steps = rc::gen::container<std::vector<Act>>(rc::gen::element(Act::tab, Act::backtab, Act::space));
  // Each generated sequence gets a dialog of its own and nothing is saved, so runs do not build on
  // each other's picks. RC_ASSERT fails just the current sequence, which lets rapidcheck shrink it
  // to a shorter one.
  EXPECT_TRUE(rc::check("the keys stay on a shown control, and on the pick", [&] {
    QPointer<CompanySelectorDialog> dialog = openDialog();
    dialog->activateWindow();
    RC_ASSERT(QTest::qWaitForWindowActive(dialog.data()));
    for (const Act act : *steps) {
      QWidget* focus = QApplication::focusWidget();
      RC_ASSERT(focus != nullptr);
      const QString name = focus->objectName();
      // Decided before the key is sent, as the press may delete the focused widget. On a row or
      // chip a space step stays Space; on the name field, for example, it is sent as Tab.
      const bool pick = name.startsWith(QLatin1String("companyRow")) || name.startsWith(QLatin1String("establishmentChip"));
      // Space elsewhere types, saves or closes: a Tab stands for it.
      if (act == Act::backtab)
        QTest::keyClick(focus, Qt::Key_Backtab, Qt::ShiftModifier);
      else
        QTest::keyClick(focus, act == Act::space && pick ? Qt::Key_Space : Qt::Key_Tab);
      settle();
      QCoreApplication::processEvents();
      QWidget* now = QApplication::focusWidget();
      RC_ASSERT(now != nullptr);
      RC_ASSERT(now->isVisible());
      RC_ASSERT(dialog->isAncestorOf(now));
      // A scrolled list is no stop: nothing would show the keys there.
      RC_ASSERT(!qobject_cast<QScrollArea*>(now));
      // Tab steps, including those standing in for Space, need only a shown control. A real pick
      // must also keep the same object name and sit in the marked box.
      if (act != Act::space || !pick) continue;
      RC_ASSERT(now->objectName() == name);
      // The pick's box is the one marked.
      QWidget* box = now->parentWidget();
      while (box && box->objectName() != QLatin1String("companyBox")) box = box->parentWidget();
      // The walk up the parents ends in null if the focused control lies outside every company
      // box.
      RC_ASSERT(box != nullptr);
      RC_ASSERT(box->property("selected").toBool());
    }
    dialog->close();
    settle();
  }));
}
