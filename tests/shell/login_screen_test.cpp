/*
 * Drives the sign-in form with synthetic clicks and keys against a fake back end, then checks what
 * the user sees and what was sent. Some tests use the fixture's stand-alone screen; others build
 * an IxaSplashGate, whose currentScreen() moves between the login and main screens; two run
 * LoginFormController alone, with a coroutine lambda in place of the service. Signing in is
 * asynchronous, so a test sets the fake reply first, then acts, then runs the event loop until the
 * outcome shows.
 */
#include "screens/login_screen.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include "screens/ixa_main_screen.h"
#include "screens/ixa_splash_gate.h"
#include "screens/login_form_controller.h"
#include "shell_fixture.h"
#include "widgets/common/ixa_chip.h"
#include "widgets/common/ixa_overlay_sheet.h"
#include "widgets/mascot/ixa_mascot_widget.h"
#include "widgets/update/ixa_update_dialog.h"
#include "support/hang_bound.h"
#include "support/shown_whole.h"
#include "theme/ixa_theme.h"

namespace {

using namespace std::chrono_literals;

const Json kCompanies = Json::array(
    {{{"company_id", 3}, {"company_name", "Bodega Sol"}, {"establishments", Json::array({"Centro", "Norte"})}}});

// Starts signed out with a stand-alone login screen on show. The accessors look widgets up by
// object name on each call and cache nothing, so they still work after a test replaces `screen`.
class LoginScreenTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    startSignedOut();
    // Whatever the start-up sent is dropped, so request checks in the tests see only their own
    // traffic.
    backend.clearRequests();
    screen = std::make_unique<IxaLoginScreen>();
    screen->resize(520, 900);
    screen->show();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a window
    // that never appeared.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
  }
  void TearDown() override {
    // Left to the destructor, the screen would outlive TearDown; freeing it here puts it ahead of
    // the base class's clean-up.
    screen.reset();
    ShellTest::TearDown();
  }

  QLineEdit* user() { return child<QLineEdit>(screen.get(), "userField"); }
  QLineEdit* password() { return child<QLineEdit>(screen.get(), "passwordField"); }
  QPushButton* button() { return child<QPushButton>(screen.get(), "signInButton"); }
  QWidget* errorBox() { return child<QWidget>(screen.get(), "errorBox"); }
  QString errorText() { return child<QLabel>(screen.get(), "errorText")->text(); }
  QLabel* userError() { return child<QLabel>(screen.get(), "userFieldError"); }
  QLabel* passwordError() { return child<QLabel>(screen.get(), "passwordFieldError"); }

  // Sets the texts without key events, so it works whichever widget has the focus.
  void fill(const QString& userText, const QString& passwordText) {
    user()->setText(userText);
    password()->setText(passwordText);
  }

  std::unique_ptr<IxaLoginScreen> screen;
};

// An empty expected text means that the label is hidden as well as blank. The three cases run
// twice each on the same screen, so every attempt must also clear what the one before it left:
// "user of blanks" has to remove the password error raised by "both empty".
TEST_F(LoginScreenTest, EmptyFieldsShowTheValidatorTextsAndSendNothing) {
  const QString noUser = QStringLiteral("Ingresa tu correo o usuario");
  const QString noPassword = QStringLiteral("Ingresa tu contraseña");
  struct Case {
    const char* name;
    QString user, password, userError, passwordError;
  } cases[] = {
      {"both empty", {}, {}, noUser, noPassword},
      {"user of blanks", QStringLiteral("  \t"), QStringLiteral("clave"), noUser, {}},
      {"password empty", QStringLiteral("ana"), {}, {}, noPassword},
  };
  for (const Case& c : cases) {
    for (const bool byEnter : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (byEnter ? " by Enter" : " by button"));
      fill(c.user, c.password);
      if (byEnter)
        QTest::keyClick(password(), Qt::Key_Return);
      else
        QTest::mouseClick(button(), Qt::LeftButton);
      // Nothing should happen on the network, so there is no event to wait for; the fixed pause
      // gives an unwanted request time to show up in the back end's list.
      QTest::qWait(50);

      EXPECT_EQ(userError()->isVisible(), !c.userError.isEmpty());
      EXPECT_EQ(userError()->text(), c.userError);
      EXPECT_EQ(passwordError()->isVisible(), !c.passwordError.isEmpty());
      EXPECT_EQ(passwordError()->text(), c.passwordError);
      EXPECT_FALSE(screen->controller().isLoading());
      EXPECT_TRUE(backend.requests().isEmpty());
    }
  }
  // Typing alone validates nothing: the texts stay until the next attempt.
  fill(QStringLiteral("ana"), QStringLiteral("clave"));
  // Left over from the last case, an empty password sent by Enter.
  EXPECT_TRUE(passwordError()->isVisible());
}

// Two attempts on one form inside the gate: a refusal with a message containing markup, then a
// slower refusal with no message, during which the form must be locked.
TEST_F(LoginScreenTest, AWrongPasswordShowsTheServersMessageAsPlainTextAndStays) {
  const QString message = QStringLiteral("<b>Clave</b> incorrecta");
  answerLogin(FakeReply::json({{"status", "error"}, {"message", JsonValues::fromQString(message)}}, 401));
  IxaSplashGate gate;
  auto* login = qobject_cast<IxaLoginScreen*>(gate.currentScreen());
  ASSERT_NE(login, nullptr);
  gate.resize(520, 900);
  gate.show();
  child<QLineEdit>(login, "userField")->setText(QStringLiteral("ana"));
  QLineEdit* field = child<QLineEdit>(login, "passwordField");
  field->setText(QStringLiteral("mala"));
  QTest::keyClick(field, Qt::Key_Return);

  QWidget* box = child<QWidget>(login, "errorBox");
  // The refusal arrives through the event loop, so the box is polled for instead of checked right
  // after the key press.
  ASSERT_TRUE(QTest::qWaitFor([&] { return box->isVisible(); }, kHangBoundMs));
  saveShot(&gate, "login_error.png");
  auto* text = child<QLabel>(login, "errorText");
  EXPECT_EQ(text->text(), message);
  EXPECT_EQ(text->textFormat(), Qt::PlainText);
  // The same pointer means the gate kept this screen and did not build a new one; the typed
  // password is still there to be corrected.
  EXPECT_EQ(gate.currentScreen(), login);
  EXPECT_EQ(field->text(), QStringLiteral("mala"));
  EXPECT_TRUE(child<QPushButton>(login, "signInButton")->isEnabled());
  const FakeRequest sent = backend.requestsFor(QStringLiteral("login")).first();
  EXPECT_EQ(sent.json()["username"], "ana");
  EXPECT_EQ(sent.json()["password"], "mala");

  // The next attempt hides the old message and ignores presses while it runs.
  answerLogin(FakeReply::json({{"status", "error"}}).withDelay(300));
  // Without this the count at the end would include the first attempt's requests.
  backend.clearRequests();
  QTest::mouseClick(child<QPushButton>(login, "signInButton"), Qt::LeftButton);
  // The 300 ms delay on the reply keeps the attempt running while these three checks and the extra
  // Enter take place.
  EXPECT_TRUE(login->controller().isLoading());
  EXPECT_FALSE(box->isVisible());
  EXPECT_FALSE(child<QPushButton>(login, "signInButton")->isEnabled());
  // Enter in the field does not go through the disabled button, so it needs its own check; a
  // second submit would push the request count below past 2.
  QTest::keyClick(field, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !login->controller().isLoading(); }, kHangBoundMs));
  // This reply has no message, so the text must come from the application itself.
  EXPECT_EQ(text->text(), QStringLiteral("Usuario o clave incorrectos en Korvalis."));
  EXPECT_EQ(backend.requestsFor(QStringLiteral("login")).size(), 2);  // one attempt, both endpoints
}

// On a short window a refusal keeps the button in sight, with its message: nobody has to scroll
// to press it again.
TEST_F(LoginScreenTest, ARefusalOnAShortWindowKeepsTheButtonInSight) {
  // Both passes use the same screen, so the second starts with the first refusal's box still open.
  for (const auto& [size, dark] : {std::pair{QSize(1280, 680), false}, std::pair{QSize(1024, 600), true}}) {
    SCOPED_TRACE(std::to_string(size.height()));
    service().setDarkMode(dark);
    // As the application's window takes the theme: its palette too, which the page scrolls over.
    screen->setPalette((dark ? IxaTheme::darkTheme() : IxaTheme::lightTheme()).palette());
    screen->resize(size);
    QCoreApplication::processEvents();
    answerLogin(FakeReply::json({{"status", "error"}, {"message", "Usuario o clave incorrectos en Korvalis."}}, 401));
    fill(QStringLiteral("ana"), QStringLiteral("clave-mala"));
    button()->click();
    // The click hides an old box at once, so in the second pass this waits for the new refusal.
    // isVisibleTo() only tells that the box is not hidden; whether it lies within the window is
    // left to shownWhole().
    ASSERT_TRUE(QTest::qWaitFor([&] { return errorBox()->isVisibleTo(screen.get()); }, kHangBoundMs));
    QCoreApplication::processEvents();
    const QString shot = QStringLiteral("login_refusal_%1x%2_%3.png").arg(size.width()).arg(size.height()).arg(dark ? "dark" : "light");
    saveShot(screen.get(), shot.toUtf8().constData());
    EXPECT_TRUE(shownWhole(button(), screen.get()));
    EXPECT_TRUE(shownWhole(errorBox(), screen.get()));
  }
}

TEST_F(LoginScreenTest, AGoodPasswordSwapsToTheMainScreenThroughTheGate) {
  answerLogin(
      FakeReply::json({{"status", "ok"}, {"token", "tok-9"}, {"user", {{"name", "Ana"}}}, {"companies", kCompanies}}));
  IxaSplashGate gate;
  gate.show();
  // A QPointer turns null when its object is deleted, which is how the end of the test sees that
  // the gate freed the old screen.
  QPointer<IxaLoginScreen> login = qobject_cast<IxaLoginScreen*>(gate.currentScreen());
  ASSERT_TRUE(login);
  child<QLineEdit>(login, "userField")->setText(QStringLiteral("ana"));
  child<QLineEdit>(login, "passwordField")->setText(QStringLiteral("buena"));
  QTest::mouseClick(child<QPushButton>(login, "signInButton"), Qt::LeftButton);

  ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<IxaMainScreen*>(gate.currentScreen()) != nullptr; }, kHangBoundMs));
  EXPECT_TRUE(service().isAuthenticated());
  // The login screen may outlive the swap for a moment; this gives the event loop time to delete
  // it.
  QTest::qWait(20);
  EXPECT_TRUE(login.isNull());
}

// Signed in with the keys alone, the user types the first question at once, without a click: in
// the wide layout's chat input, or on the narrow layout's bar, which opens the conversation with it.
TEST_F(LoginScreenTest, SigningInWithTheKeysLeavesThemWhereTheFirstQuestionIsTyped) {
  answerLogin(
      FakeReply::json({{"status", "ok"}, {"token", "tok-9"}, {"user", {{"name", "Ana"}}}, {"companies", kCompanies}}));
  // The fixture's own window goes first, so it cannot compete with the gate for activation and
  // focus.
  screen.reset();
  for (const int width : {1280, 420}) {
    SCOPED_TRACE(width);
    // The first width ends signed in, and the gate would then open on the main screen instead of
    // the form.
    if (service().isAuthenticated()) QCoro::waitFor(service().logout());
    IxaSplashGate gate;
    gate.resize(width, 800);
    gate.show();
    QApplication::setActiveWindow(&gate);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&gate, kHangBoundMs));
    ASSERT_TRUE(qobject_cast<IxaLoginScreen*>(gate.currentScreen()));
    const auto type = [&gate](const QString& keys) {
      // The target is looked up again for each key, because a key can move the focus: on the
      // narrow layout the "h" of "hola" opens the conversation, and "ola" must follow into its
      // input.
      for (const QChar key : keys) QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &gate, key.toLatin1());
    };
    type(QStringLiteral("ana"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    type(QStringLiteral("buena"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<IxaMainScreen*>(gate.currentScreen()) != nullptr; }, kHangBoundMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.currentScreen()->isVisible(); }, kHangBoundMs));
    type(QStringLiteral("hola"));
    QLineEdit* typedIn = nullptr;
    // More than one input may carry this name, so the visible one is taken.
    for (auto* input : gate.findChildren<QLineEdit*>(QStringLiteral("chatInput")))
      if (input->isVisible()) typedIn = input;
    ASSERT_NE(typedIn, nullptr);
    EXPECT_EQ(typedIn->text(), QStringLiteral("hola"));
    EXPECT_EQ(QApplication::focusWidget(), typedIn);
  }
}

// A session the server refuses, or one a sign-out could not remove, ends on the login screen with
// the reason in its message box.
TEST_F(ShellTest, ASessionEndedWithoutSigningInAgainSaysWhyOnTheLoginScreen) {
  // Ends the session from the server's side: an ordinary refresh is answered with 401.
  const auto refused = [&] {
    backend.on(QStringLiteral("businessapi"), QStringLiteral("credits_overview"),
               FakeReply::json({{"status", "error"}, {"message", "Sesión no válida o vencida."}}, 401));
    QCoro::waitFor(service().refreshCreditsFromServer());
  };
  // Neither removed nor recorded as ended anywhere.
  EndedSessionRecord unwritable(keyDir.filePath(QStringLiteral("key/ended")));
  // Ends it from the user's side while the store rejects writes. The shared instance is put back
  // at once, since `unwritable` is a local of this test.
  const auto notRemoved = [&] {
    store->failWrites = true;
    EndedSessionRecord::setInstance(&unwritable);
    QCoro::waitFor(service().logout());
    EndedSessionRecord::setInstance(endedRecord.get());
  };
  const std::pair<std::function<void()>, QString> cases[] = {{refused, ProfileService::sessionRefusedMessage()},
                                                            {notRemoved, ProfileService::sessionNotClosedMessage()}};
  for (const auto& [end, message] : cases) {
    SCOPED_TRACE(message.toStdString());
    // signIn() needs a working store, whichever case ran before.
    store->failWrites = false;
    signIn(shop());
    IxaSplashGate gate;
    // A laptop's window, shorter than the page with a notice in it.
    gate.resize(1280, 640);
    gate.show();
    ASSERT_NE(qobject_cast<IxaMainScreen*>(gate.currentScreen()), nullptr);

    end();

    IxaLoginScreen* login = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (login = qobject_cast<IxaLoginScreen*>(gate.currentScreen())) != nullptr; },
                                kHangBoundMs));
    EXPECT_TRUE(child<QWidget>(login, "errorBox")->isVisibleTo(login));
    EXPECT_EQ(child<QLabel>(login, "errorText")->text(), message);
    // The notice leaves the sign-in button in sight.
    QWidget* signInButton = child<QWidget>(login, "signInButton");
    // Until the layout has run, the button has no real position; a y above 0 shows that it has
    // been placed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return signInButton->mapTo(&gate, QPoint()).y() > 0; }, kHangBoundMs));
    // The button can still move after its first placement, so pending layout and scroll events are
    // worked off before the position is judged.
    for (int turn = 0; turn < 5; ++turn) QApplication::processEvents();
    EXPECT_TRUE(gate.rect().contains(QRect(signInButton->mapTo(&gate, QPoint()), signInButton->size())))
        << signInButton->mapTo(&gate, QPoint()).y();
    saveShot(&gate, "login_session_ended.png");
  }
  // The last case leaves writes failing; the fixture's clean-up gets a working store back.
  store->failWrites = false;
}

// Checks how a LoginResult becomes the message: success gives none, a failure with an empty
// message gets the default text, and a failure with a message shows that message unchanged.
TEST_F(LoginScreenTest, ResultFromTheServiceToTheMessageBox) {
  struct Case {
    LoginResult result;
    std::optional<QString> shown;
  } cases[] = {
      {{true, {}}, std::nullopt},
      {{false, {}}, QStringLiteral("Credenciales no válidas.")},
      {{false, QStringLiteral("Sin conexión")}, QStringLiteral("Sin conexión")},
  };
  for (const Case& c : cases) {
    QStringList seen;
    // The lambda captures by reference; that holds because waitFor() below runs the coroutine to
    // its end while `seen` and `c` still exist.
    LoginFormController controller(
        [&](QString userText, QString passwordText) -> QCoro::Task<LoginResult> {
          seen << userText << passwordText;
          co_return c.result;
        },
        nullptr);
    // Passed exactly as typed; a password of blanks is the service's to refuse.
    QCoro::waitFor(controller.submit(QStringLiteral(" ana "), QStringLiteral("  ")));
    EXPECT_EQ(seen, QStringList({QStringLiteral(" ana "), QStringLiteral("  ")}));
    EXPECT_EQ(controller.message(), c.shown);
    EXPECT_FALSE(controller.isLoading());
  }
}

// Destroys the controller while its sign-in is suspended, then lets the sign-in finish.
TEST_F(LoginScreenTest, AResultAfterTheScreenIsGoneChangesNothing) {
  // Not captured: a coroutine lambda's captures die with the form that holds the lambda.
  static bool answered;
  // A static keeps its value if the test is repeated in one process, so it is reset here.
  answered = false;
  auto controller = std::make_unique<LoginFormController>(
      [](QString, QString) -> QCoro::Task<LoginResult> {
        // The suspension lets submit() return with the attempt still open, so the controller can
        // be destroyed before the result exists.
        co_await QCoro::sleepFor(30ms);
        answered = true;
        co_return LoginResult{false, QStringLiteral("tarde")};
      },
      nullptr);
  QSignalSpy changed(controller.get(), &LoginFormController::changed);
  controller->submit(QStringLiteral("ana"), QStringLiteral("x"));
  ASSERT_TRUE(controller->isLoading());
  // The single change so far is the start of loading. The spy outlives the controller, so its
  // count can still be read afterwards.
  ASSERT_EQ(changed.count(), 1);
  controller.reset();
  ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, kHangBoundMs));
  // `answered` is set just before the result is returned; this handles whatever the return may
  // have queued.
  QCoreApplication::processEvents();
  // The late result neither announced a change nor touched the freed form (the sanitizer build
  // would report that).
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(LoginScreenTest, KeyboardFocusTabEnterAndTheEye) {
  QApplication::setActiveWindow(screen.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
  EXPECT_EQ(QApplication::focusWidget(), user());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), password());

  // Typing in either field feeds the mascot's gaze; blanks stop it.
  const int before = IxaMascotWidget::userTypingCount();
  QTest::keyClicks(user(), QStringLiteral("ana"));
  QTest::keyClicks(password(), QStringLiteral("ab"));
  EXPECT_EQ(IxaMascotWidget::userTypingCount(), before + 5);
  user()->setText(QStringLiteral("   "));
  EXPECT_EQ(IxaMascotWidget::lastUserTypingMs(), 0);

  auto* eye = screen->findChild<QAction*>(QStringLiteral("passwordVisibility"));
  ASSERT_NE(eye, nullptr);
  EXPECT_EQ(password()->echoMode(), QLineEdit::Password);
  eye->trigger();
  EXPECT_EQ(password()->echoMode(), QLineEdit::Normal);
  // A second trigger must restore the hidden mode, and the text must survive both changes.
  eye->trigger();
  EXPECT_EQ(password()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(password()->text(), QStringLiteral("ab"));
}

TEST_F(LoginScreenTest, UpdateChipOpensTheDialogOverTheUnchangedForm) {
  fill(QStringLiteral("ana"), QStringLiteral("x"));
  QTest::mouseClick(child<IxaChip>(screen.get(), "updateChip"), Qt::LeftButton);
  IxaUpdateDialog* dialog = nullptr;
  // The search starts at the window because the dialog's parent is an overlay sheet, not the form.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return (dialog = screen->window()->findChild<IxaUpdateDialog*>()) != nullptr; }, kHangBoundMs));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_NE(qobject_cast<IxaOverlaySheet*>(dialog->parentWidget()), nullptr) << "over the dimmed window";
  saveShot(dialog, "update_dialog.png");
  QPointer<IxaUpdateDialog> guard(dialog);
  QTest::mouseClick(child<QPushButton>(dialog, "updateDialogClose"), Qt::LeftButton);
  // Closing must delete the dialog, not merely hide it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, kHangBoundMs));
  EXPECT_EQ(user()->text(), QStringLiteral("ana"));
  EXPECT_EQ(password()->text(), QStringLiteral("x"));
}

TEST_F(LoginScreenTest, PageAndButtonColoursFollowTheMode) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark);
    service().setDarkMode(dark);
    // The screen is rebuilt under the new mode, so this covers construction only; switching while
    // on show has its own test below.
    screen.reset();
    screen = std::make_unique<IxaLoginScreen>();
    screen->resize(520, 900);
    screen->show();
    QTest::qWait(20);
    const QImage image = screen->grab().toImage();
    EXPECT_EQ(image.pixelColor(4, 4), dark ? QColor::fromRgba(0xFF181A1C) : QColor(Qt::white));
    // A point 8 pixels in from the left edge at mid-height, meant to hit the button's fill and not
    // its caption. The same green is expected in both modes.
    const QPoint centre = button()->mapTo(screen.get(), QPoint(8, button()->height() / 2));
    // The grab is in device pixels: at a ratio of 2, the point (30, 400) is read at (60, 800).
    EXPECT_EQ(image.pixelColor(centre * image.devicePixelRatio()), QColor::fromRgba(0xFF2A9D5C));
    saveShot(screen.get(), dark ? "login_dark.png" : "login_light.png");
  }
  // The loop ended in dark mode, which is why the shot below is named so.
  fill(QString(), QString());
  QTest::mouseClick(button(), Qt::LeftButton);
  QTest::qWait(20);
  saveShot(screen.get(), "login_dark_validators.png");
}

TEST_F(LoginScreenTest, ADarkModeSwitchOnScreenColoursItLikeAFreshBuild) {
  // Lists each label's text with its text colour, so a mismatch shows which label kept the old
  // mode's colour.
  const auto labelColours = [](QWidget* root) {
    std::vector<std::string> colours;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
      if (!label->pixmap().isNull()) continue;  // an icon: no text colour to see
      colours.push_back((label->text() + QLatin1Char(' ') + label->palette().color(QPalette::WindowText).name())
                            .toStdString());
    }
    return colours;
  };
  // Empty fields make each click below stop at validation, so nothing is sent.
  fill(QString(), QString());
  // Switches in both directions, then returns to a mode the screen has already shown, where stale
  // colours could remain.
  for (const bool dark : {true, false, true}) {
    SCOPED_TRACE(dark);
    service().setDarkMode(dark);
    QTest::mouseClick(button(), Qt::LeftButton);  // the validator texts show in the mode's colours too
    // Built after the switch and never shown; it gets the same click, so both screens carry the
    // same validator texts and the lists can match.
    IxaLoginScreen fresh;
    QTest::mouseClick(fresh.findChild<QPushButton*>(QStringLiteral("signInButton")), Qt::LeftButton);
    EXPECT_EQ(labelColours(screen.get()), labelColours(&fresh));
  }
}

}  // namespace

// A round of Tabs through the sign-in stops only on its fields and buttons, each of which shows
// where the keys are; the scrolled page around them is no stop of its own.
TEST_F(LoginScreenTest, TabStopsOnlyOnControlsThatShowTheKeys) {
  QApplication::setActiveWindow(screen.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
  QWidget* first = QApplication::focusWidget();
  ASSERT_NE(first, nullptr);
  QList<QWidget*> stops;
  // Follows Tab until the focus returns to the first stop. The cap of 20 ends the loop if it never
  // does, and the check after it then fails.
  for (QWidget* at = first; stops.size() < 20; at = QApplication::focusWidget()) {
    stops.append(at);
    QTest::keyClick(at, Qt::Key_Tab);
    if (QApplication::focusWidget() == first) break;
  }
  EXPECT_LT(stops.size(), 20);
  for (QWidget* stop : std::as_const(stops))
    EXPECT_TRUE(qobject_cast<QLineEdit*>(stop) || qobject_cast<QAbstractButton*>(stop)) << stop->metaObject()->className();
}
