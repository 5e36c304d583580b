// The update dialog over the fake back end and the stand-in's signed update: what each state shows
// and what its buttons do.
#include "update_fixture.h"
#include "theme/ixa_theme.h"
#include "widgets/common/ixa_overlay_sheet.h"
#include "widgets/update/ixa_update_dialog.h"
#include "support/double_click.h"
#include "support/hang_bound.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QToolButton>

namespace {

using UiState = IxaUpdateDialogState::UiState;

class UpdateDialogTest : public UpdateTest {
 protected:
  void SetUp() override {
    UpdateTest::SetUp();
    IxaTheme::loadAssets();
    signIn(shop());
  }
  void TearDown() override {
    // Closed as the user closes it, a download it started stops at once: what that posted ends it.
    if (dialog) dialog->reject();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, kHangBoundMs));
    QCoreApplication::sendPostedEvents();
    UpdateTest::TearDown();
  }

  // Opens the dialog the way its callers do and waits until the check has ended.
  void open(UiState until = UiState::ready, QSize window = {800, 600}) {
    host = std::make_unique<QWidget>();
    host->resize(window);
    // The screen behind has controls of its own that could take the keyboard focus.
    (new QLineEdit(host.get()))->setGeometry(300, 540, 200, 30);
    host->show();
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    IxaUpdateDialog::show(host.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = host->findChild<IxaUpdateDialog*>()) != nullptr; }, kHangBoundMs));
    waitFor(until);
  }
  void waitFor(UiState state) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog && dialog->state().uiState == state; }, kHangBoundMs))
        << int(dialog ? dialog->state().uiState : UiState::checking);
  }

  QString text(const char* name) const {
    auto* label = dialog->findChild<QLabel*>(QLatin1String(name));
    return label && label->isVisibleTo(dialog) ? label->text() : QString();
  }
  QStringList buttons() const {
    QStringList texts;
    for (auto* button : dialog->findChildren<QPushButton*>()) {
      if (button->isVisibleTo(dialog) && button->isEnabled()) texts.append(button->text());
    }
    return texts;
  }
  void click(const char* name) {
    auto* button = dialog->findChild<QPushButton*>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
  }
  // Escape as the user presses it: to whatever holds the keyboard focus, else to the window.
  void pressEscape() {
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : host.get(), Qt::Key_Escape);
  }
  bool crossShown() const { return dialog->findChild<QToolButton*>(QStringLiteral("updateDialogCross"))->isVisibleTo(dialog); }
  static void saveShot(QWidget* widget, const char* file) {
    const QString dir = qEnvironmentVariable("IXA_SHOTS_DIR");
    if (!dir.isEmpty()) widget->grab().save(dir + QLatin1Char('/') + QLatin1String(file));
  }
  void serveInstallerSlowly() {
    const QByteArray script = StandInUpdate::installerScript();
    backend.onPath(StandInUpdate::installerPath(), FakeReply::raw(script).paced(64 * 1024, 15));
  }

  std::unique_ptr<QWidget> host;
  QPointer<IxaUpdateDialog> dialog;
};

TEST_F(UpdateDialogTest, ChecksThenOffersTheNewerVersion) {
  backend.on(QStringLiteral("mobileposapi"), QStringLiteral("check_update"),
             FakeReply::json({{"status", "ok"}, {"latest_version", "0.9.5"}, {"release_date", "2026-12-14"},
                              {"windows", {{"url", StandInUpdate::installerPath().toStdString()}, {"size_bytes", 21500000}}}})
                 .withDelay(100));
  open(UiState::checking);
  EXPECT_EQ(text("updateStatus"), QStringLiteral("Verificando versión y sincronizando datos en vivo..."));
  EXPECT_EQ(text("updateTitle"), QStringLiteral("Actualización de IXA"));
  EXPECT_EQ(text("updateSubtitle"), QStringLiteral("Versión instalada: v0.9.4 (Build 68) · Linux"));
  EXPECT_EQ(buttons(), QStringList{QStringLiteral("Cerrar")});
  EXPECT_TRUE(crossShown());
  // Inside the window, over a dimmed backdrop that covers all of it.
  auto* backdrop = qobject_cast<IxaOverlaySheet*>(dialog->parentWidget());
  ASSERT_NE(backdrop, nullptr);
  EXPECT_EQ(backdrop->geometry(), host->rect());
  const QColor ground = host->palette().window().color();
  EXPECT_LT(host->grab().toImage().pixelColor(4, 4).lightness(), ground.lightness() * 0.7) << "the window is dimmed";
  saveShot(dialog, "update_checking.png");

  waitFor(UiState::ready);
  EXPECT_EQ(text("updateTitle"), QStringLiteral("Actualización de IXA"));
  EXPECT_EQ(text("updateOfferLine"), QStringLiteral("¡Nueva versión v0.9.5 disponible!"));
  EXPECT_EQ(text("updateOfferDetail"), QStringLiteral("Instalador Linux (~20.5 MB) · Fecha: 2026-12-14"));
  EXPECT_TRUE(text("updateChangelog").startsWith(QStringLiteral("• Sincronización en tiempo real")));
  EXPECT_EQ(buttons(), (QStringList{QStringLiteral("Más tarde"), QStringLiteral("Actualizar a v0.9.5")}));
  EXPECT_LE(dialog->width(), 440);
  // The business data was refreshed beside the check.
  EXPECT_EQ(backend.requestsFor(QStringLiteral("me")).size(), 1);
  EXPECT_EQ(backend.requestsFor(QStringLiteral("get_mascot_config")).size(), 1);
  saveShot(dialog, "update_offer.png");

  click("updateDialogLater");
  EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, kHangBoundMs));
}

// A descriptor whose version is no version offers it cut: the line and the button stay inside.
TEST_F(UpdateDialogTest, AVersionThatIsNoVersionIsShownCutInsideTheDialog) {
  const std::string version = "0.9.5-" + std::string(294, 'x');
  backend.on(QStringLiteral("mobileposapi"), QStringLiteral("check_update"),
             FakeReply::json({{"status", "ok"}, {"latest_version", version},
                              {"windows", {{"url", StandInUpdate::installerPath().toStdString()}, {"size_bytes", 21500000}}}}));
  open();
  EXPECT_EQ(text("updateOfferLine"), QStringLiteral("¡Nueva versión v0.9.5-xxxxxxxxxx… disponible!"));
  EXPECT_EQ(buttons(), (QStringList{QStringLiteral("Más tarde"), QStringLiteral("Actualizar a v0.9.5-xxxxxxxxxx…")}));
  EXPECT_LE(dialog->width(), 440);
  for (QWidget* shown : dialog->findChildren<QWidget*>()) {
    if (!shown->isVisibleTo(dialog) || !(qobject_cast<QLabel*>(shown) || qobject_cast<QPushButton*>(shown))) continue;
    SCOPED_TRACE(shown->objectName().toStdString());
    EXPECT_TRUE(dialog->rect().contains(QRect(shown->mapTo(dialog, QPoint(0, 0)), shown->size())));
    EXPECT_LE(shown->minimumSizeHint().width(), shown->width());
  }
  saveShot(dialog, "update_long_version.png");
}

// In a short, narrow window the offer still shows several lines of its body at a time, the first
// lines of its changelog among them before any scrolling, on the application's thin bar in either
// theme, never the light default one.
TEST_F(UpdateDialogTest, AShortWindowShowsLinesOfTheOfferOnTheThinBar) {
  backend.on(QStringLiteral("mobileposapi"), QStringLiteral("check_update"),
             FakeReply::json({{"status", "ok"}, {"latest_version", "0.9.5"}, {"release_date", "2026-12-14"},
                              {"changelog", "• Caja en vivo.\n• Ventas por sede.\n• Deudores al día.\n• Voz nueva.\n• Más rápido."},
                              {"windows", {{"url", StandInUpdate::installerPath().toStdString()}, {"size_bytes", 21500000}}}}));
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    ProfileService::instance().setDarkMode(dark);
    open(UiState::ready, {360, 300});
    // Inside the window, the header, the body's lines and the buttons in sight.
    EXPECT_TRUE(host->rect().contains(QRect(dialog->mapTo(host.get(), QPoint(0, 0)), dialog->size())))
        << dialog->width() << "x" << dialog->height();
    auto* body = dialog->findChild<QScrollArea*>(QStringLiteral("updateBody"));
    ASSERT_NE(body, nullptr);
    // Room to read a few lines at a time: the header and the buttons draw closer at this height.
    const int line = QFontMetrics(dialog->findChild<QLabel*>(QStringLiteral("updateChangelog"))->font()).lineSpacing();
    EXPECT_GE(body->viewport()->height(), 5 * line);
    const auto* changelog = dialog->findChild<QLabel*>(QStringLiteral("updateChangelog"));
    const int changelogTop = changelog->mapTo(body->viewport(), changelog->contentsRect().topLeft()).y();
    EXPECT_EQ(body->verticalScrollBar()->value(), 0);
    EXPECT_LE(changelogTop + 2 * line, body->viewport()->height())
        << "the changelog starts at " << changelogTop << " px in a body of " << body->viewport()->height();
    EXPECT_TRUE(body->verticalScrollBar()->isVisible());
    EXPECT_TRUE(body->verticalScrollBar()->styleSheet().contains(QStringLiteral("transparent")));
    const QWidget* install = dialog->findChild<QPushButton*>(QStringLiteral("updateDialogInstall"));
    EXPECT_TRUE(dialog->rect().contains(QRect(install->mapTo(dialog, QPoint(0, 0)), install->size())));
    saveShot(dialog, dark ? "update_offer_360x300_dark.png" : "update_offer_360x300_light.png");
    dialog->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, kHangBoundMs));
  }
}

// From a phone to a desktop, in either theme, the offer's buttons show their whole words the moment
// they appear and after the window is narrowed or widened: side by side where both fit, one above
// the other where they do not, never a word cut inside its button.
TEST_F(UpdateDialogTest, TheOffersButtonsShowTheirWholeTextAtEverySize) {
  backend.on(QStringLiteral("mobileposapi"), QStringLiteral("check_update"),
             FakeReply::json({{"status", "ok"}, {"latest_version", "0.9.5"}, {"release_date", "2026-12-14"},
                              {"windows", {{"url", StandInUpdate::installerPath().toStdString()}, {"size_bytes", 21500000}}}}));
  const auto buttonsWhole = [this]() -> ::testing::AssertionResult {
    QList<QPushButton*> shown;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
      if (button->isVisibleTo(dialog)) shown << button;
    if (shown.size() != 2) return ::testing::AssertionFailure() << shown.size() << " buttons shown";
    for (QPushButton* button : shown) {
      const QRect place(button->mapTo(dialog, QPoint(0, 0)), button->size());
      const int words = button->fontMetrics().horizontalAdvance(button->text()) + button->iconSize().width();
      if (!dialog->rect().contains(place) || button->sizeHint().width() < words || button->width() < button->sizeHint().width())
        return ::testing::AssertionFailure() << "\"" << button->text().toStdString() << "\" is " << button->width()
                                             << " px wide at " << place.x() << "," << place.y() << " in a dialog of " << dialog->width() << "x" << dialog->height()
                                             << "; its words need " << button->sizeHint().width();
    }
    const QRect first(shown[0]->mapTo(dialog, QPoint(0, 0)), shown[0]->size());
    if (first.intersects(QRect(shown[1]->mapTo(dialog, QPoint(0, 0)), shown[1]->size())))
      return ::testing::AssertionFailure() << "the buttons overlap";
    return ::testing::AssertionSuccess();
  };
  for (const bool dark : {false, true}) {
    ProfileService::instance().setDarkMode(dark);
    for (const QSize size : {QSize(360, 800), QSize(360, 300), QSize(420, 800), QSize(420, 300), QSize(1280, 800)}) {
      const std::string name = std::to_string(size.width()) + "x" + std::to_string(size.height()) + (dark ? "_dark" : "_light");
      SCOPED_TRACE(name);
      open(UiState::ready, size);
      // As the frame after the check draws it.
      EXPECT_TRUE(buttonsWhole());
      saveShot(dialog, ("update_offer_" + name + ".png").c_str());
      // Narrowed to a phone, and widened back.
      for (const int width : {360, size.width()}) {
        host->resize(width, size.height());
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(buttonsWhole()) << "at " << width << " px";
      }
      dialog->reject();
      ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, kHangBoundMs));
    }
  }
}

TEST_F(UpdateDialogTest, UpToDateNamesTheInstalledVersionTheEstablishmentAndCompany) {
  // An older or malformed offer still names the version installed here, never the server's.
  for (const char* offered : {"0.9.4", "0.9.1", "0.9.x"}) {
    SCOPED_TRACE(offered);
    backend.on(QStringLiteral("mobileposapi"), QStringLiteral("check_update"),
               FakeReply::json({{"status", "ok"}, {"latest_version", offered}, {"changelog", "• Todo en orden."}}));
    open();
    EXPECT_EQ(text("updateTitle"), QStringLiteral("¡IXA está actualizado!"));
    EXPECT_EQ(text("updateOfferLine"), QStringLiteral("Ya tienes la última versión instalada (v0.9.4)"));
    EXPECT_EQ(text("updateOfferDetail"),
              QStringLiteral("Sincronización automática activa con Centro (Bodega Sol). Tus ventas, caja y sucursales "
                             "se actualizan solos al preguntar."));
    EXPECT_EQ(text("updateChangelog"), QStringLiteral("• Todo en orden."));
    EXPECT_EQ(buttons(), QStringList{QStringLiteral("Entendido, todo al día")});
    saveShot(dialog, "update_up_to_date.png");
  }
}

// Before anyone signs in there is no establishment to name.
TEST_F(UpdateDialogTest, UpToDateBeforeSignInNamesNoEstablishment) {
  QCoro::waitFor(ProfileService::instance().logout());
  backend.on(QStringLiteral("mobileposapi"), QStringLiteral("check_update"),
             FakeReply::json({{"status", "ok"}, {"latest_version", "0.9.4"}, {"changelog", "• Todo en orden."}}));
  open();
  EXPECT_EQ(text("updateOfferLine"), QStringLiteral("Ya tienes la última versión instalada (v0.9.4)"));
  EXPECT_EQ(text("updateOfferDetail"), QString());
}

TEST_F(UpdateDialogTest, AnUnreachableServerIsACheckFailureAndRetryChecksAgain) {
  backend.on(QStringLiteral("mobileposapi"), QStringLiteral("check_update"), FakeReply::json({}, 503));
  backend.onPath(QStringLiteral("/storage/updates/version_ixa.json"), FakeReply::raw("", 404));
  open(UiState::error);
  EXPECT_EQ(text("updateError"), IxaUpdateDialogState::checkFailedText(503));
  EXPECT_EQ(text("updateTitle"), QStringLiteral("Actualización de IXA"));
  EXPECT_EQ(buttons(), (QStringList{QStringLiteral("Cerrar"), QStringLiteral("Reintentar")}));
  saveShot(dialog, "update_check_failed.png");

  backend.onPath(QStringLiteral("/storage/updates/version_ixa.json"), FakeReply::json({{"latest_version", "0.9.6"}}));
  click("updateDialogRetry");
  EXPECT_EQ(dialog->state().uiState, UiState::checking);
  waitFor(UiState::ready);
  EXPECT_EQ(text("updateOfferLine"), QStringLiteral("¡Nueva versión v0.9.6 disponible!"));
}

// A check the server answered with a refusal is told as one, never as a server that did not answer.
TEST_F(UpdateDialogTest, ARefusedCheckIsToldAsTheServersRefusal) {
  backend.on(QStringLiteral("mobileposapi"), QStringLiteral("check_update"), FakeReply::json({}, 401));
  backend.onPath(QStringLiteral("/storage/updates/version_ixa.json"), FakeReply::raw("", 404));
  open(UiState::error);
  EXPECT_EQ(text("updateError"), IxaUpdateDialogState::checkFailedText(401));
  EXPECT_TRUE(text("updateError").contains(QStringLiteral("no aceptó tu sesión (HTTP 401)")));
  EXPECT_NE(text("updateError"), IxaUpdateDialogState::checkFailedText());
}

// Before anyone signs in there is no session the server could have refused.
TEST_F(UpdateDialogTest, ARefusedCheckBeforeSignInSpeaksOfNoSession) {
  QCoro::waitFor(ProfileService::instance().logout());
  backend.on(QStringLiteral("mobileposapi"), QStringLiteral("check_update"), FakeReply::json({}, 401));
  backend.onPath(QStringLiteral("/storage/updates/version_ixa.json"), FakeReply::raw("", 404));
  open(UiState::error);
  EXPECT_FALSE(text("updateError").contains(QStringLiteral("sesión"))) << text("updateError").toStdString();
  EXPECT_TRUE(text("updateError").contains(QStringLiteral("(HTTP 401)")));
}

TEST_F(UpdateDialogTest, DownloadsWithAMovingBarAndStartsTheVerifiedInstaller) {
  serveInstallerSlowly();
  open();
  click("updateDialogInstall");
  EXPECT_EQ(dialog->state().uiState, UiState::downloading);
  EXPECT_FALSE(crossShown());
  EXPECT_EQ(buttons(), QStringList{QStringLiteral("Cancelar descarga")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->state().progress > 0.3; }, kHangBoundMs));
  auto* bar = dialog->findChild<QProgressBar*>(QStringLiteral("updateProgress"));
  ASSERT_NE(bar, nullptr);
  EXPECT_GE(bar->value(), 300);
  EXPECT_EQ(bar->maximum(), 1000);
  EXPECT_EQ(text("updateStatus"), QStringLiteral("Descargando Ixa v0.9.5..."));
  EXPECT_TRUE(text("updatePercent").endsWith(QLatin1Char('%')));
  EXPECT_TRUE(text("updateBytes").endsWith(QStringLiteral(" de 2.3 MB"))) << text("updateBytes").toStdString();
  EXPECT_TRUE(text("updateSpeed").endsWith(QStringLiteral("/s")));
  saveShot(dialog, "update_downloading.png");

  ASSERT_TRUE(QTest::qWaitFor([&] { return ended == 1; }, kHangBoundMs));
  EXPECT_EQ(dialog->state().uiState, UiState::installing);
  EXPECT_EQ(text("updateStatus"), QStringLiteral("Cerrando Ixa para completar la instalación..."));
  EXPECT_EQ(text("updatePercent"), QStringLiteral("100%"));
  EXPECT_EQ(buttons(), QStringList{QStringLiteral("Listo")});
  EXPECT_EQ(starter->starts.size(), 1);
  saveShot(dialog, "update_installing.png");
}

// While the installer's signature is fetched and checked (a slow server may take seconds), the
// progress says so: nothing reads as started or done ("100%", "Listo") before it proved genuine.
TEST_F(UpdateDialogTest, ASignatureStillBeingCheckedIsShownAsSuchAndNotAsDone) {
  backend.onPath(StandInUpdate::installerPath() + QStringLiteral(".sig"), FakeReply::raw(QByteArray(64, '\x11')).stalled());
  open();
  QStringList seen;
  QObject watching;
  QObject::connect(&dialog->state(), &IxaUpdateDialogState::changed, &watching, [&] {
    if (dialog->state().uiState == UiState::installing)
      seen << text("updateStatus") + QLatin1Char('|') + text("updatePercent") + QLatin1Char('|') + buttons().join(QLatin1Char(','));
  });
  click("updateDialogInstall");
  waitFor(UiState::error);
  ASSERT_FALSE(seen.isEmpty());
  for (const QString& shown : seen) EXPECT_EQ(shown, QStringLiteral("Verificando la firma del instalador...||"));
  EXPECT_TRUE(starter->starts.isEmpty());
}

// The first click of a double click starts the download and rebuilds the dialog: whatever then
// stands under the pointer ("Cancelar descarga", or the backdrop the smaller dialog uncovers)
// ignores the second.
TEST_F(UpdateDialogTest, DoubleClickingUpdateStartsTheDownloadAndNothingElse) {
  serveInstallerSlowly();
  open();
  auto* install = dialog->findChild<QPushButton*>(QStringLiteral("updateDialogInstall"));
  ASSERT_NE(install, nullptr);
  doubleClickAt(host->windowHandle(), install->mapTo(host.get(), QPoint(install->width() - 12, install->height() / 2)));
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->state().uiState, UiState::downloading);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended == 1; }, kHangBoundMs));
  EXPECT_EQ(starter->starts.size(), 1);
}

TEST_F(UpdateDialogTest, WithoutAnySizeTheBarMovesWithoutAValue) {
  backend.on(QStringLiteral("mobileposapi"), QStringLiteral("check_update"),
             FakeReply::json({{"status", "ok"}, {"latest_version", "0.9.5"},
                              {"windows", {{"url", StandInUpdate::installerPath().toStdString()}, {"size_bytes", 0}}}}));
  backend.onPath(StandInUpdate::installerPath(), FakeReply::raw(StandInUpdate::installerScript()).withoutLength().paced(64 * 1024, 15));
  open();
  click("updateDialogInstall");
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->state().receivedBytes > 200 * 1024; }, kHangBoundMs));
  auto* bar = dialog->findChild<QProgressBar*>(QStringLiteral("updateProgress"));
  EXPECT_EQ(bar->maximum(), 0);
  EXPECT_EQ(text("updatePercent"), QStringLiteral("0%"));
  EXPECT_TRUE(text("updateBytes").endsWith(QStringLiteral(" de 0 MB")));
  EXPECT_FALSE(text("updateSpeed").isEmpty());
}

TEST_F(UpdateDialogTest, CancellingClosesAtOnceAndNothingIsStarted) {
  enum class Way { button, escape, pressOutside };
  for (const Way way : {Way::button, Way::escape, Way::pressOutside}) {
    SCOPED_TRACE(int(way));
    serveInstallerSlowly();
    open();
    click("updateDialogInstall");
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->state().receivedBytes > 0; }, kHangBoundMs));
    switch (way) {
      case Way::button: click("updateDialogCancel"); break;
      // The install button that held the focus is gone: Escape still reaches the dialog.
      case Way::escape: pressEscape(); break;
      // The cross is hidden while downloading; the dimmed screen still closes the dialog.
      case Way::pressOutside: {
        QWidget* outside = host->childAt(5, 5);
        ASSERT_NE(outside, nullptr);
        QTest::mouseClick(outside, Qt::LeftButton, {}, outside->mapFrom(host.get(), QPoint(5, 5)));
        break;
      }
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, kHangBoundMs));
    // The download stops with the dialog and leaves nothing behind.
    EXPECT_TRUE(QTest::qWaitFor([&] { return leftFiles().isEmpty(); }, kHangBoundMs));
    QTest::qWait(100);
    EXPECT_TRUE(starter->starts.isEmpty());
    EXPECT_EQ(ended, 0);
  }
}

TEST_F(UpdateDialogTest, EscapeClosesAfterRetryReplacedTheFooter) {
  backend.on(QStringLiteral("mobileposapi"), QStringLiteral("check_update"), FakeReply::json({}, 503));
  backend.onPath(QStringLiteral("/storage/updates/version_ixa.json"), FakeReply::raw("", 404));
  open(UiState::error);
  backend.onPath(QStringLiteral("/storage/updates/version_ixa.json"), FakeReply::json({{"latest_version", "0.9.6"}}));
  click("updateDialogRetry");
  waitFor(UiState::ready);
  pressEscape();
  EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, kHangBoundMs));
}

// Tab walks the offer's buttons round and round; the scrolled notes are no stop that would hold
// the keys where nothing shows them.
TEST_F(UpdateDialogTest, TabStopsOnlyOnTheDialogsButtons) {
  backend.on(QStringLiteral("mobileposapi"), QStringLiteral("check_update"),
             FakeReply::json({{"status", "ok"}, {"latest_version", "0.9.5"}, {"release_date", "2026-12-14"}}));
  open(UiState::ready);
  QSet<QString> reached;
  for (int press = 0; press < 8; ++press) {
    QWidget* before = QApplication::focusWidget();
    ASSERT_NE(before, nullptr);
    QTest::keyClick(before, Qt::Key_Tab);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    ASSERT_TRUE(dialog->isAncestorOf(focus));
    EXPECT_NE(qobject_cast<QAbstractButton*>(focus), nullptr) << focus->metaObject()->className() << " "
                                                              << focus->objectName().toStdString();
    reached.insert(focus->objectName());
  }
  EXPECT_TRUE(reached.contains(QStringLiteral("updateDialogLater")));
}

TEST_F(UpdateDialogTest, ARefusedInstallerShowsWhyAndRetryStartsAfresh) {
  QByteArray tampered = StandInUpdate::installerScript();
  tampered[10] = '!';
  backend.onPath(StandInUpdate::installerPath(), FakeReply::raw(tampered));
  open();
  click("updateDialogInstall");
  waitFor(UiState::error);
  EXPECT_EQ(text("updateError"),
            QStringLiteral("No se pudo ejecutar el instalador de Linux: la firma no corresponde al instalador descargado"));
  EXPECT_EQ(buttons(), (QStringList{QStringLiteral("Cerrar"), QStringLiteral("Reintentar")}));
  EXPECT_TRUE(crossShown());
  EXPECT_TRUE(starter->starts.isEmpty());
  saveShot(dialog, "update_refused.png");

  click("updateDialogRetry");
  waitFor(UiState::ready);
  EXPECT_EQ(text("updateBytes"), QString());
  EXPECT_EQ(buttons(), (QStringList{QStringLiteral("Más tarde"), QStringLiteral("Actualizar a v0.9.5")}));
}

}  // namespace
