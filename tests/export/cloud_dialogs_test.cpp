// The cloud hub, the download preview, the card toolbar with its share sheet and the question
// catalogue, shown offscreen over the fake back end. With IXA_SHOT_DIR set, each is also saved
// there as a picture to look at.
#include "cloud_fixture.h"
#include "widgets/common/ixa_overlay_sheet.h"
#include "widgets/export/card_share_sheet.h"
#include "widgets/export/ixa_cloud_hub_modal.h"
#include "widgets/export/omnichannel_card_toolbar.h"
#include "widgets/export/predefined_catalog_modal.h"
#include "widgets/export/report_download_preview_modal.h"
#include "widgets/export/report_preview_model.h"
#include "widgets/export/tap_area.h"
#include "support/double_click.h"
#include "support/hang_bound.h"
#include "support/held_pool.h"
#include "support/sideways_row_driver.h"
#include "widgets/common/sideways_scroll_area.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QUrlQuery>
#include <functional>
#include <string>
#include <utility>

namespace {

// Does nothing unless the variable names a folder, so ordinary runs skip both the wait and the
// picture.
void shoot(QWidget* widget, const char* name) {
  const QString folder = qEnvironmentVariable("IXA_SHOT_DIR");
  if (folder.isEmpty()) return;
  QTest::qWait(20);  // layouts settle once the scroll bars have appeared
  widget->grab().save(QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
}

// Uses isHidden and not isVisible, because many views here are never shown: a child of an unshown
// window is not visible, yet it counts as hidden only when it was hidden itself. The texts come in
// the order of the widget tree, which the callers compare.
QStringList labelTexts(const QWidget* root, const QString& objectName) {
  QStringList texts;
  for (QLabel* label : root->findChildren<QLabel*>(objectName)) {
    if (!label->isHidden()) texts << label->text();
  }
  return texts;
}

template <typename T>
T* openDialog() {
  // Finds a dialog opened without a parent, which is a top-level widget. One that was closed but
  // not yet deleted is skipped by the visibility check, so null also means "already closed".
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<T*>(widget); dialog && dialog->isVisible()) return dialog;
  }
  return nullptr;
}

class CloudDialogs : public CloudTest {
 protected:
  // The hub refreshes its list from the cloud when it opens, so an empty answer is prepared for
  // every test; a test that needs files replaces it.
  void SetUp() override {
    CloudTest::SetUp();
    signIn();
    backend.on(kBusiness, QStringLiteral("cloud_files_list"), FakeReply::json({{"status", "ok"}, {"items", Json::array()}}));
  }
  // The order matters: the preview hook goes first because it may hold a pointer to the fixture,
  // then the windows are closed and their pending deletions carried out, all while the services
  // they use still stand. The base fixture takes those down last.
  void TearDown() override {
    OmnichannelCardToolbar::setPreviewOpenerForTests(nullptr);
    for (QWidget* widget : QApplication::topLevelWidgets()) widget->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CloudTest::TearDown();
  }

  // Replaces the poll's answer and runs one poll to its end, so the files have been taken in when
  // this returns.
  void receiveFromPhone(const Json& files) {
    backend.on(kBusiness, QStringLiteral("desktop_drop_poll"), FakeReply::json({{"status", "ok"}, {"files", files}}));
    QCoro::waitFor(drops()._pollPendingDesktopFiles({}));
  }

  // The declared type is always pdf, whatever the bytes hold. That lets a test send content that
  // does not match its name.
  static Json phoneFile(qint64 id, const char* name, const QByteArray& bytes, const char* title) {
    return {{"id", id},       {"file_name", name},         {"file_type", "pdf"},
            {"report_title", title}, {"source_device", "android"}, {"file_base64", std::string(bytes.toBase64().constData())}};
  }

  // A card with something for each part of the preview: a summary with bold marks, three figures
  // counting the one from the sales card, a chart of three points and a table of two rows.
  static InsightCardModel chartCard() {
    InsightCardModel card = salesCard();
    card.subtitle = QStringLiteral("Las ventas **subieron 12%** frente a ayer");
    card.items << CardItem{QStringLiteral("Tickets"), QStringLiteral("48"), {}, {}}
               << CardItem{QStringLiteral("Yape"), QStringLiteral("S/ 1,100.00"), {}, {}};
    card.chartLabels = QStringList{QStringLiteral("Efectivo"), QStringLiteral("Yape"), QStringLiteral("Tarjeta")};
    card.chartPoints = QList<double>{1820, 1100, 500};
    card.tableColumns = QStringList{QStringLiteral("Producto"), QStringLiteral("Monto")};
    card.tableRows = QList<Json>{{{"Producto", "Arroz"}, {"Monto", "S/ 320.00"}}, {{"Producto", "Aceite"}, {"Monto", "S/ 210.00"}}};
    return card;
  }

  // The voucher data is what makes the toolbar offer a ticket in place of the Excel and image
  // actions.
  static InsightCardModel voucher() {
    InsightCardModel card;
    card.id = QStringLiteral("v1");
    card.title = QStringLiteral("Boleta B001-7");
    card.voucherData = Json{{"doc_type_title", "BOLETA"}, {"document_number", "B001-7"}, {"total", 35.5},
                            {"customer_name", "Ana Ríos"}, {"items", Json::array({{{"description", "Arroz"}, {"quantity", 1}, {"price", 35.5}}})}};
    return card;
  }
};

// The hub is built before any file arrives, so the list must follow the service's changes by
// itself.
TEST_F(CloudDialogs, HubListsFilesAsTheyArriveFromThePhone) {
  IxaCloudHubModal hub(salesCard());
  EXPECT_EQ(labelTexts(&hub, QStringLiteral("cardTitle")), QStringList{QStringLiteral("Ventas de hoy")});
  EXPECT_TRUE(hub.findChild<QWidget*>(QStringLiteral("emptyState")));

  // The second file is named as a PDF but its bytes are not one. It is still listed, marked as not
  // downloadable.
  receiveFromPhone(Json::array({phoneFile(3, "Ventas.pdf", pdfBytes(), "Ventas del celular"),
                                phoneFile(4, "virus.pdf", QByteArray("MZ program"), "Archivo raro")}));
  // Widgets replaced in the list are deleted later, through a posted event. Without delivering it
  // here, findChild would still meet the empty state.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(hub.findChild<QWidget*>(QStringLiteral("emptyState")));
  EXPECT_EQ(labelTexts(&hub, QStringLiteral("fileDetail")),
            (QStringList{QStringLiteral("PDF · Enviado desde tu celular · No descargable"), QStringLiteral("PDF · Enviado desde tu celular")}));
  // The file that arrived last comes first, so index 0 is the refused one and index 1 the real
  // PDF.
  const QList<QPushButton*> opens = hub.findChildren<QPushButton*>(QStringLiteral("openFile"));
  ASSERT_EQ(opens.size(), 2);
  EXPECT_FALSE(opens[0]->isEnabled());

  hub.show();
  shoot(&hub, "cloud_hub");
  opens[1]->click();
  // Opening ends after the click returns, so the test waits for the status instead of reading it
  // at once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return hub.statusMessage() == std::optional<QString>(QStringLiteral("✅ Abriendo Ventas del celular...")); }, kHangBoundMs));
  EXPECT_EQ(opener->files.size(), 2);  // on arrival, and now from the Desktop

  // With no card there is nothing to save, so the box with the save buttons is not built.
  const IxaCloudHubModal withoutCard(std::nullopt);
  EXPECT_FALSE(withoutCard.findChild<QWidget*>(QStringLiteral("saveBox")));
}

// Rows are compared by address: a row that was rebuilt with the same content would still be a
// different widget.
TEST_F(CloudDialogs, AChangeRebuildsOnlyTheRowsWhoseFileChanged) {
  receiveFromPhone(Json::array({phoneFile(3, "Ventas.pdf", pdfBytes(), "Ventas del celular")}));
  // The first file is marked read before the hub is built. Otherwise the later call that marks
  // everything read would change this file too and rightly replace the row that has to stay.
  drops().markAllRead();
  IxaCloudHubModal hub(std::nullopt);
  QWidget* kept = hub.findChild<QWidget*>(QStringLiteral("fileRow"));
  ASSERT_TRUE(kept);

  receiveFromPhone(Json::array({phoneFile(4, "Caja.pdf", pdfBytes(), "Caja del celular")}));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QList<QWidget*> rows = hub.findChildren<QWidget*>(QStringLiteral("fileRow"));
  ASSERT_EQ(rows.size(), 2);
  EXPECT_TRUE(rows.contains(kept));
  // Takes whichever of the two rows is not the kept one, so the test does not depend on the order
  // of the list. The guarded pointer turns null once that row is deleted.
  const QPointer<QWidget> received = rows[rows.indexOf(kept) == 0 ? 1 : 0];

  // Reading the new file changes its row only.
  drops().markAllRead();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  rows = hub.findChildren<QWidget*>(QStringLiteral("fileRow"));
  ASSERT_EQ(rows.size(), 2);
  EXPECT_TRUE(rows.contains(kept));
  // The row of the file that changed from unread to read was replaced, while the other one
  // survived both changes.
  EXPECT_TRUE(received.isNull());
}

TEST_F(CloudDialogs, OpeningTheHubMarksEverythingReadAndRefreshesTheList) {
  receiveFromPhone(Json::array({phoneFile(3, "Ventas.pdf", pdfBytes(), "Ventas del celular")}));
  ASSERT_EQ(drops().unreadCount(), 1);
  // Forgets the requests made while receiving, so the count below belongs to the opening of the
  // hub.
  backend.clearRequests();
  // The task starts running at the call and pauses while the hub is open. Marking as read is done
  // before that pause, which is why the next lines can check it without waiting.
  auto shown = IxaCloudHubModal::show(nullptr, std::nullopt);
  EXPECT_EQ(drops().unreadCount(), 0);
  EXPECT_FALSE(drops().cloudFiles()[0].isUnread);
  ASSERT_TRUE(QTest::qWaitFor([&] { return backend.requestsFor(QStringLiteral("cloud_files_list")).size() == 1; }, kHangBoundMs));
  IxaCloudHubModal* hub = openDialog<IxaCloudHubModal>();
  ASSERT_TRUE(hub);
  hub->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Closing the hub lets the task finish. It is awaited before the test ends, so nothing of it is
  // left running when the fixture is taken down.
  QCoro::waitFor(std::move(shown));
}

// Three saves walk down the choice of folders: the Desktop, then Downloads, then no place at all.
// The argument picks the format, true for PDF and false for Excel.
TEST_F(CloudDialogs, HubSavesTheCardOnceAndSaysSo) {
  backend.on(kBusiness, QStringLiteral("desktop_drop_push"), FakeReply::json({{"id", 90}, {"file_name", "x.pdf"}, {"file_type", "pdf"}}));
  IxaCloudHubModal hub(salesCard());
  QCoro::waitFor(hub.saveCard(true));
  EXPECT_EQ(hub.statusMessage(), QStringLiteral("✅ PDF guardado en tu Escritorio"));
  EXPECT_EQ(filesIn(QStringLiteral("Desktop")).size(), 1);
  // The file saved here and the copy sent to the cloud must appear as one entry, not two.
  EXPECT_EQ(drops().cloudFiles().size(), 1);

  // A Desktop that cannot be written: the file goes to Downloads, and the status says so.
  folders->desktops = {QStringLiteral("/proc")};
  QCoro::waitFor(hub.saveCard(false));
  EXPECT_EQ(hub.statusMessage(), QStringLiteral("✅ Excel guardado en la carpeta ") + QDir::toNativeSeparators(path(QStringLiteral("Downloads"))));
  EXPECT_EQ(filesIn(QStringLiteral("Downloads")).size(), 1);

  // All three candidates now fail: two folders do not exist and the third cannot be created under
  // /proc.
  folders->desktops = {path(QStringLiteral("missing"))};
  folders->downloads = path(QStringLiteral("missing"));
  folders->documents = QStringLiteral("/proc/ixa-documents");
  QCoro::waitFor(hub.saveCard(false));
  ASSERT_TRUE(hub.statusMessage());
  EXPECT_TRUE(hub.statusMessage()->startsWith(QStringLiteral("No se pudo guardar en el Escritorio: "))) << hub.statusMessage()->toStdString();
  // A failed save must release the busy state too, or the hub would take no further save.
  EXPECT_FALSE(hub.isSaving());
}

// A card of thousands of figures shows the first ones and the count of the rest, as the panel does.
TEST_F(CloudDialogs, PreviewShowsTheFirstFiguresAndCountsTheRest) {
  InsightCardModel card = chartCard();
  card.items.clear();
  // 2000 figures against a limit of 12 leave 1988, the number the last label has to show.
  for (int i = 0; i < 2000; ++i) card.items.append(CardItem{QStringLiteral("Sede %1").arg(i), QStringLiteral("S/ 10.00")});
  ExportResult result;
  result.success = true;
  result.fileName = QStringLiteral("Reporte.pdf");
  const ReportDownloadPreviewModal preview(card, QStringLiteral("PDF"), std::nullopt, result);
  EXPECT_EQ(preview.findChildren<QWidget*>(QStringLiteral("figure")).size(), 12);
  EXPECT_EQ(labelTexts(&preview, QStringLiteral("figuresRest")), QStringList{QStringLiteral("+1988 más")});
}

// A long series' figures are worked out on a worker, never on the window's thread: while every
// worker is held the preview opens without its chart, and the chart it shows once they are free
// lists what the report lists of the whole series.
TEST_F(CloudDialogs, APreviewWorksOutALongSeriesOnAWorker) {
  InsightCardModel card = chartCard();
  QList<double> points;
  // The product stays within an int, as 99999 x 7919 is below 800 million. The remainder runs
  // through all values from 0 to 999 in a scattered order, so the points lie between -20 and
  // 229.75 and include negative ones; i = 1 gives 919 / 4 - 20 = 209.75.
  for (int i = 0; i < 100000; ++i) points << double((i * 7919) % 1000) / 4 - 20;
  card.chartPoints = points;
  // Worked out directly here, before the workers are held, as the reference for what the preview
  // shows later.
  const std::optional<ReportPreviewModel::Chart> expected = ReportPreviewModel::chartOf(card);
  ASSERT_TRUE(expected);
  ExportResult result;
  result.success = true;
  result.fileName = QStringLiteral("Reporte.pdf");
  // Must exist before the preview is built: a free worker could otherwise finish the chart before
  // the check that it is still missing.
  HeldPool held;
  const ReportDownloadPreviewModal preview(card, QStringLiteral("PDF"), std::nullopt, result);
  // Gives the window's thread the chance to build the chart, so its absence below means something.
  QCoreApplication::processEvents();
  EXPECT_FALSE(preview.findChild<QWidget*>(QStringLiteral("chartBlock"))) << "worked out on the window's thread";
  held.release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return preview.findChild<QWidget*>(QStringLiteral("chartBlock")) != nullptr; }, kHangBoundMs));
  QStringList shown;
  // Collects every label of the block, because the check is about which names and amounts appear,
  // not where.
  for (const QLabel* label : preview.findChild<QWidget*>(QStringLiteral("chartBlock"))->findChildren<QLabel*>()) shown << label->text();
  for (const ReportPreviewModel::LegendRow& row : expected->legend) {
    EXPECT_TRUE(shown.contains(row.name)) << row.name.toStdString();
    EXPECT_TRUE(shown.contains(row.amountText)) << row.amountText.toStdString();
  }
}

// A row says where the file really is: the Desktop, the folder a save fell back to, or only the cloud.
TEST_F(CloudDialogs, HubRowsNameTheFolderTheFileIsIn) {
  // The id in the reply ties the local file to the cloud entry with the same id in the list
  // fetched further down.
  const auto pushReply = [](qint64 id, const char* type) {
    return FakeReply::json({{"id", id}, {"file_name", "x"}, {"file_type", type}, {"source_device", "windows"}});
  };
  backend.on(kBusiness, QStringLiteral("desktop_drop_push"), pushReply(91, "pdf"));
  QCoro::waitFor(drops().sendCardToDesktop(QStringLiteral("Centro"), salesCard(), QStringLiteral("Bodega"), QStringLiteral("pdf")));
  // The second save finds no writable Desktop and lands in Downloads.
  folders->desktops = {QStringLiteral("/proc")};
  backend.on(kBusiness, QStringLiteral("desktop_drop_push"), pushReply(92, "xlsx"));
  QCoro::waitFor(drops().sendCardToDesktop(QStringLiteral("Centro"), salesCard(), QStringLiteral("Bodega"), QStringLiteral("xlsx")));
  // The same ids come back from the cloud, plus 93, which was never saved on this computer and so
  // can only be in the cloud.
  const auto listed = [](qint64 id, const char* type) {
    return Json{{"id", id}, {"file_name", "x"}, {"file_type", type}, {"report_title", "Ventas"}, {"source_device", "windows"}};
  };
  backend.on(kBusiness, QStringLiteral("cloud_files_list"),
             FakeReply::json({{"status", "ok"}, {"items", Json::array({listed(91, "pdf"), listed(92, "xlsx"), listed(93, "pdf")})}}));
  QCoro::waitFor(drops().fetchCloudFilesHistory());

  // The Desktop is usable again before the hub is built. The second row must still name Downloads,
  // since that is where the file went, whatever a new save would choose.
  folders->desktops = {path(QStringLiteral("Desktop"))};
  const IxaCloudHubModal hub(std::nullopt);
  EXPECT_EQ(labelTexts(&hub, QStringLiteral("fileDetail")),
            (QStringList{QStringLiteral("PDF · En tu Escritorio"),
                         QStringLiteral("Excel · En la carpeta ") + QDir::toNativeSeparators(path(QStringLiteral("Downloads"))),
                         QStringLiteral("PDF · En la nube")}));
}

// The same card is opened with several results, to show that the saved line, the badge, the
// picture and the chart depend on the result and the kind as well as on the card.
TEST_F(CloudDialogs, PreviewShowsWhatWentIntoTheFile) {
  ExportResult result;
  result.success = true;
  result.fileName = QStringLiteral("Reporte.pdf");
  result.remoteUrl = QStringLiteral("https://files.example.pe/r.pdf");
  ReportDownloadPreviewModal preview(chartCard(), QStringLiteral("PDF"), chartCard().subtitle, result);
  EXPECT_EQ(labelTexts(&preview, QStringLiteral("kindBadge")), QStringList{QStringLiteral("PDF")});
  EXPECT_EQ(labelTexts(&preview, QStringLiteral("savedLine")), QStringList{QStringLiteral("Guardado en tu Escritorio · Centro")});
  // Differs from the first result just by its fallback folder, so the changed line comes from that
  // field.
  ExportResult elsewhere = result;
  elsewhere.fallbackFolder = QStringLiteral("/home/ana/Descargas");
  const ReportDownloadPreviewModal fellBack(chartCard(), QStringLiteral("PDF"), std::nullopt, elsewhere);
  EXPECT_EQ(labelTexts(&fellBack, QStringLiteral("savedLine")),
            QStringList{QStringLiteral("Guardado en la carpeta /home/ana/Descargas · Centro")});
  // The double asterisks of the subtitle become bold markup in the label.
  EXPECT_EQ(labelTexts(&preview, QStringLiteral("summary")), QStringList{QStringLiteral("Las ventas <b>subieron 12%</b> frente a ayer")});
  EXPECT_EQ(preview.findChildren<QWidget*>(QStringLiteral("figure")).size(), 3);
  EXPECT_TRUE(preview.findChild<QWidget*>(QStringLiteral("chartBlock")));
  // Only the end of the text is compared: the link to the uploaded file has to close the message.
  EXPECT_TRUE(preview.shareText().endsWith(QStringLiteral("\n📄 Descargar archivo: https://files.example.pe/r.pdf")));
  preview.show();
  shoot(&preview, "report_preview");

  // An image whose file is gone shows an empty box.
  ExportResult image;
  image.success = true;
  // The path points into the Desktop but no file was written there. For an image the chart block
  // is left out as well, although the card has chart data.
  image.filePath = path(QStringLiteral("Desktop/gone.png"));
  const ReportDownloadPreviewModal picture(chartCard(), QStringLiteral("Imagen HD"), std::nullopt, image);
  EXPECT_EQ(labelTexts(&picture, QStringLiteral("kindBadge")), QStringList{QStringLiteral("IMAGEN HD")});
  EXPECT_FALSE(picture.findChild<QWidget*>(QStringLiteral("picture")));
  EXPECT_FALSE(picture.findChild<QWidget*>(QStringLiteral("chartBlock")));
}

// The kind's badge keeps its words off its box's edges, on a phone's width as on a desktop's.
TEST_F(CloudDialogs, TheKindBadgeKeepsItsWordsOffItsEdges) {
  ExportResult result;
  result.success = true;
  result.fileName = QStringLiteral("Reporte.pdf");
  for (const int width : {360, 1024}) {
    for (const QString& kind : {QStringLiteral("PDF"), QStringLiteral("Imagen HD")}) {
      SCOPED_TRACE(kind.toStdString() + " at " + std::to_string(width));
      ReportDownloadPreviewModal preview(chartCard(), kind, std::nullopt, result);
      preview.resize(width, 700);
      preview.show();
      QCoreApplication::processEvents();
      auto* badge = preview.findChild<QLabel*>(QStringLiteral("kindBadge"));
      ASSERT_NE(badge, nullptr);
      const QImage shot = badge->grab().toImage();
      const QColor ink = badge->palette().color(QPalette::WindowText);
      // Starting with the range inside out means that finding no ink leaves first greater than
      // last, and the assertion after the loops then fails instead of passing on an empty badge.
      int first = shot.width();
      int last = -1;
      for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
          // A pixel counts as ink when it is nearly opaque and its three channels differ from the
          // text colour by 40 at most in total, so faint edges of the letters are left out.
          const QColor seen = shot.pixelColor(x, y);
          // The box's tint and border are the same hue, thinly laid: ink is what is laid thick.
          if (seen.alpha() < 200 || std::abs(seen.red() - ink.red()) + std::abs(seen.green() - ink.green()) + std::abs(seen.blue() - ink.blue()) > 40) continue;
          first = std::min(first, x);
          last = std::max(last, x);
        }
      ASSERT_LE(first, last) << "no words drawn";
      EXPECT_GE(first, 5);
      // Both sides ask for five clear columns: the last column is width - 1, so ink may reach
      // width - 6 at most.
      EXPECT_LE(last, shot.width() - 6);
    }
  }
}

// What the toolbar handed to the preview: the kind shown on the badge and the result of the save.
struct Preview {
  QString kindLabel;
  ExportResult result;
};

// Runs the toolbar's actions with the preview dialog replaced by a recorder, so a test can count
// the previews and read what they were given without a window opening.
class CardToolbarActions : public CloudDialogs {
 protected:
  void SetUp() override {
    CloudDialogs::SetUp();
    OmnichannelCardToolbar::setPreviewOpenerForTests(
        [this](QWidget*, InsightCardModel, QString kindLabel, std::optional<QString>, ExportResult result) -> QCoro::Task<void> {
          // The coroutine never pauses, so the entry is already recorded when the call returns. It
          // reaches the fixture through the captured pointer, which is why the hook is removed at
          // the start of the teardown.
          previews.append({kindLabel, result});
          co_return;
        });
  }
  QList<Preview> previews;
};

// One press has four effects, each counted: a file on the Desktop, one opening, one upload and one
// preview. The counts catch a step that runs twice.
TEST_F(CardToolbarActions, PdfIsSavedOpenedOncePushedAndPreviewed) {
  backend.on(kBusiness, QStringLiteral("desktop_drop_push"),
             FakeReply::json({{"id", 91}, {"file_url", "https://files.example.pe/91.pdf"}}));
  OmnichannelCardToolbar toolbar(salesCard());
  QCoro::waitFor(toolbar.runAction(CardToolbarModel::Action::pdf));
  EXPECT_EQ(toolbar.statusLine(), QStringLiteral("✅ PDF guardado en tu Escritorio"));
  EXPECT_EQ(filesIn(QStringLiteral("Desktop")).size(), 1);
  EXPECT_EQ(opener->files.size(), 1);
  ASSERT_EQ(previews.size(), 1);
  EXPECT_EQ(previews[0].kindLabel, QStringLiteral("PDF"));
  // The link comes from the upload's reply, so the preview has to open after the upload has
  // answered.
  EXPECT_EQ(previews[0].result.remoteUrl, QStringLiteral("https://files.example.pe/91.pdf"));
  EXPECT_EQ(backend.requestsFor(QStringLiteral("desktop_drop_push")).size(), 1);
}

// Falling back is still a success: the preview opens as usual, and just the status line tells of
// the other folder.
TEST_F(CardToolbarActions, ASaveThatFellBackNamesItsFolder) {
  folders->desktops = {QStringLiteral("/proc")};
  OmnichannelCardToolbar toolbar(salesCard());
  QCoro::waitFor(toolbar.runAction(CardToolbarModel::Action::excel));
  EXPECT_EQ(toolbar.statusLine(), QStringLiteral("✅ Excel guardado en la carpeta ") + QDir::toNativeSeparators(path(QStringLiteral("Downloads"))));
  EXPECT_EQ(filesIn(QStringLiteral("Downloads")).size(), 1);
  ASSERT_EQ(previews.size(), 1);
  EXPECT_TRUE(previews[0].result.success);
}

// Nothing saved: the card says why, and no preview tells of a saved file or offers to open it.
TEST_F(CardToolbarActions, AFailedSaveShowsItsMessageAndNoPreview) {
  folders->desktops = {path(QStringLiteral("missing"))};
  folders->downloads = path(QStringLiteral("missing"));
  folders->documents = QStringLiteral("/proc/ixa-documents");
  using Action = CardToolbarModel::Action;
  // Each action is paired with a card that offers it, since a ticket needs voucher data. The four
  // actions must all report a failure in the same manner.
  for (const auto& [action, card] : {std::pair{Action::pdf, chartCard()}, std::pair{Action::excel, chartCard()},
                                     std::pair{Action::image, chartCard()}, std::pair{Action::ticket, voucher()}}) {
    OmnichannelCardToolbar toolbar(card);
    QCoro::waitFor(toolbar.runAction(action));
    ASSERT_TRUE(toolbar.statusLine());
    EXPECT_TRUE(toolbar.statusLine()->startsWith(QStringLiteral("No se pudo"))) << toolbar.statusLine()->toStdString();
  }
  EXPECT_TRUE(previews.isEmpty());
  // With no file written there is nothing to hand to the system.
  EXPECT_TRUE(opener->files.isEmpty());
}

// A status tells what it reports by its colour as much as by its words: a save that failed reads as
// a failure, one saved but not opened as a warning, and only a save that was done in green.
TEST_F(CardToolbarActions, EveryStatusIsColouredByWhatItReports) {
  // Records the request like its base and then answers that the system refused, so a test can tell
  // "asked and refused" from "never asked".
  struct RefusingOpener : RecordingOpener {
    bool openFile(const QString& path) override {
      RecordingOpener::openFile(path);
      return false;
    }
  };
  // The colour family a reader sees.
  const auto tone = [](const QColor& colour) -> std::string {
    if (colour.hslSaturation() < 60) return "grey";
    const int hue = colour.hslHue();
    if (hue < 15 || hue > 340) return "red";
    if (hue < 55) return "amber";
    if (hue > 100 && hue < 180) return "green";
    return "hue " + std::to_string(hue);
  };
  // The arrangements add up and are not undone between rows, so the order counts: once the folders
  // are gone, a later row could not save anything. The refusing opener still in place in the last
  // row has no say there, as nothing is saved to be opened.
  const struct {
    const char* name;
    std::function<void()> arrange;
    const char* tone;
  } outcomes[] = {
      {"saved", [] {}, "green"},
      {"saved, not opened", [] { SystemOpener::setInstance(std::make_shared<RefusingOpener>()); }, "amber"},
      {"not saved",
       [this] {
         folders->desktops = {path(QStringLiteral("missing"))};
         folders->downloads = path(QStringLiteral("missing"));
         folders->documents = QStringLiteral("/proc/ixa-documents");
       },
       "red"},
  };
  for (const auto& outcome : outcomes) {
    SCOPED_TRACE(outcome.name);
    outcome.arrange();
    IxaCloudHubModal hub(salesCard());
    hub.show();
    QCoro::waitFor(hub.saveCard(false));
    QWidget* box = hub.findChild<QWidget*>(QStringLiteral("statusBox"));
    ASSERT_TRUE(box && box->isVisible());
    // The colour is read from the drawn box close to its right edge at half height, where its tint
    // is expected and not its words.
    const QImage tint = box->grab().toImage();
    EXPECT_EQ(tone(tint.pixelColor(tint.width() - 5, tint.height() / 2)), outcome.tone)
        << "Mis Archivos: " << hub.statusMessage().value_or(QString()).toStdString();

    OmnichannelCardToolbar toolbar(salesCard());
    QCoro::waitFor(toolbar.runAction(CardToolbarModel::Action::excel));
    const QLabel* line = toolbar.findChild<QLabel*>(QStringLiteral("statusLine"));
    ASSERT_TRUE(line);
    // The toolbar is not shown here, so the colour is taken from the label's palette instead of
    // from a picture.
    EXPECT_EQ(tone(line->palette().color(QPalette::WindowText)), outcome.tone)
        << "the card's bar: " << toolbar.statusLine().value_or(QString()).toStdString();
  }
}

namespace {
// Every wrapped line of `view` fits what its window shows of it: no word runs past the edge.
::testing::AssertionResult wordsFitTheirBoxes(QWidget* view) {
  const QRect window = view->window()->rect();
  for (const QLabel* label : view->findChildren<QLabel*>()) {
    if (!label->isVisible() || !label->wordWrap()) continue;
    // Cuts the label down to the part inside the window. A label that grew wider than the window
    // would otherwise pass by its own width.
    const QRect shown = QRect(label->mapTo(view->window(), QPoint(0, 0)), label->size()).intersected(window);
    const QFontMetrics metrics(label->font());
    for (const QString& word : label->text().split(QRegularExpression(QStringLiteral("[ \\n]")), Qt::SkipEmptyParts))
      if (metrics.horizontalAdvance(word) > shown.width() + 1)
        return ::testing::AssertionFailure() << label->objectName().toStdString() << ": \"" << word.left(60).toStdString()
                                             << "…\" is " << metrics.horizontalAdvance(word) << " px in " << shown.width() << " px";
  }
  return ::testing::AssertionSuccess();
}
}  // namespace

// A save that failed, or a file kept in another folder, names the folder by its whole path: a long
// one keeps its start and end around a "…" in every status line, and its tooltip holds all of it.
TEST_F(CardToolbarActions, ALongPathIsCutInItsMiddleAndWholeInItsTooltip) {
  QStringList parts = {QStringLiteral("/proc/ixa")};
  // Five levels of 42 characters plus their slashes and the start give a path of 224 characters,
  // with no space where a line could break. Sitting under /proc, the folder also cannot be
  // created, so each save fails and names it.
  for (int level = 0; level < 5; ++level) parts.append(QStringLiteral("Reportes_mensuales_de_la_sucursal_Centro_%1").arg(level));
  const QString folder = parts.join(QLatin1Char('/'));
  folders->desktops = {folder};
  folders->downloads = folder;
  folders->documents = folder;
  // Run on each place that shows a path: the words must fit, and each visible label with the whole
  // folder in its tooltip must show the start of the path and an ellipsis.
  const auto expectPathShown = [&folder](QWidget* view, const char* name) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(wordsFitTheirBoxes(view));
    // Without this flag, a view that put no path in a tooltip would pass, because the loop would
    // skip all of its labels.
    bool named = false;
    for (const QLabel* label : view->findChildren<QLabel*>()) {
      if (!label->isVisible() || !label->toolTip().contains(folder)) continue;
      named = true;
      EXPECT_TRUE(label->text().contains(QStringLiteral("/proc/"))) << label->text().toStdString();
      EXPECT_TRUE(label->text().contains(QStringLiteral("…"))) << label->text().toStdString();
    }
    EXPECT_TRUE(named) << "no line names the folder whole in its tooltip";
  };
  QWidget window;
  window.resize(420, 700);
  // The toolbar lives in a window of 420 pixels, as the fit is judged against the window's edges.
  auto* toolbar = new OmnichannelCardToolbar(salesCard(), {}, &window);
  toolbar->setGeometry(0, 0, 420, 200);
  window.show();
  QCoro::waitFor(toolbar->runAction(CardToolbarModel::Action::excel));
  // Lets the layout take in the new status text before its width is measured.
  QCoreApplication::processEvents();
  expectPathShown(toolbar, "the card's bar");

  IxaCloudHubModal hub(salesCard());
  hub.resize(420, 700);
  hub.show();
  QCoro::waitFor(hub.saveCard(false));
  QCoreApplication::processEvents();
  expectPathShown(&hub, "Mis Archivos");

  // Built by hand, because here the file was kept in the long folder, which no real save in this
  // test can do.
  ExportResult kept;
  kept.success = true;
  kept.fileName = QStringLiteral("Reporte.pdf");
  kept.fallbackFolder = folder;
  // Set after the fallback folder, so the saved place put into the sentence is asked for once that
  // folder is known.
  kept.notOpened = QStringLiteral("No se pudo abrir «Reporte.pdf» en este equipo. Está guardado en ") + kept.savedPlace() +
                   QStringLiteral(": ábrelo desde ahí.");
  ReportDownloadPreviewModal preview(chartCard(), QStringLiteral("PDF"), std::nullopt, kept);
  preview.resize(420, 700);
  preview.show();
  QCoreApplication::processEvents();
  expectPathShown(&preview, "the download preview");
}

// A double click on a choice of the share sheet runs that choice once. Its second press lands on what
// the closing sheet uncovered, the bar's "Compartir" or its summary, which take it for no tap of their
// own: no second sheet opens under the download preview.
TEST_F(CardToolbarActions, ADoubleClickOnAChoiceRunsItOnceAndOpensNoSheetAgain) {
  // Both controls of the bar open the sheet, so each is placed in turn under the choice.
  for (const char* uncovered : {"shareButton", "formatSummary"}) {
    SCOPED_TRACE(uncovered);
    previews.clear();
    QWidget window;
    window.resize(900, 700);
    auto* toolbar = new OmnichannelCardToolbar(salesCard(), {}, &window);
    toolbar->setGeometry(0, 600, 900, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Counts visible sheets and not existing ones: a closed sheet may remain a child of the window
    // until its deletion is carried out.
    const auto sheetsShown = [&window] {
      int shown = 0;
      for (const CardShareSheet* sheet : window.findChildren<CardShareSheet*>()) shown += sheet->isVisible();
      return shown;
    };
    toolbar->findChild<QPushButton*>(QStringLiteral("shareButton"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheetsShown() == 1; }, kHangBoundMs));
    // The option is found by its accessible name, so the test does not depend on its place in the
    // sheet.
    QWidget* choice = nullptr;
    for (QWidget* option : window.findChild<CardShareSheet*>()->findChildren<QWidget*>(QStringLiteral("option")))
      if (option->accessibleName() == QStringLiteral("Exportar Excel")) choice = option;
    ASSERT_NE(choice, nullptr);
    const QPoint at = choice->mapTo(&window, choice->rect().center());
    // The bar's control lies under the choice, covered by the sheet.
    const QWidget* beneath = toolbar->findChild<QWidget*>(QString::fromLatin1(uncovered));
    // Moves the whole bar by the distance between the two centres, so the control's centre falls
    // exactly on the clicked point. With the choice at (450, 400) and the control at (850, 630),
    // the bar moves by (-400, -230).
    toolbar->move(toolbar->pos() + at - beneath->mapTo(&window, beneath->rect().center()));

    // Sent to the native window and not to a widget, so each press goes to whatever lies at that
    // point when it comes. The second one can therefore reach the bar once the sheet has closed.
    doubleClickAt(window.windowHandle(), at);
    EXPECT_EQ(sheetsShown(), 0) << "the sheet opened again";
    ASSERT_TRUE(QTest::qWaitFor([&] { return previews.size() == 1; }, kHangBoundMs));
    // Gives a second run, or a second sheet, time to appear before the counts are checked again.
    QCoreApplication::processEvents();
    EXPECT_EQ(previews.size(), 1);
    EXPECT_EQ(sheetsShown(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The two actions need different cards, so there are two toolbars; the recorder keeps their
// previews in the order they were run.
TEST_F(CardToolbarActions, ATicketIsSavedAndAnImageToo) {
  OmnichannelCardToolbar ticket(voucher());
  QCoro::waitFor(ticket.runAction(CardToolbarModel::Action::ticket));
  EXPECT_EQ(ticket.statusLine(), QStringLiteral("✅ Ticket 80mm guardado en tu Escritorio"));
  OmnichannelCardToolbar image(chartCard());
  QCoro::waitFor(image.runAction(CardToolbarModel::Action::image));
  EXPECT_EQ(image.statusLine(), QStringLiteral("✅ Imagen HD del gráfico guardada en tu Escritorio"));
  ASSERT_EQ(previews.size(), 2);
  EXPECT_EQ(previews[0].kindLabel, QStringLiteral("Ticket 80mm"));
  EXPECT_EQ(previews[1].kindLabel, QStringLiteral("Imagen HD"));
  EXPECT_EQ(filesIn(QStringLiteral("Desktop")).size(), 2);
}

TEST_F(CardToolbarActions, ClosingTheToolbarDuringASaveKeepsTheFileAndShowsNoPreview) {
  // The delay keeps the upload unanswered long enough for the toolbar to be deleted in the middle
  // of it.
  backend.on(kBusiness, QStringLiteral("desktop_drop_push"), FakeReply::json({{"id", 92}}).withDelay(30));
  auto* toolbar = new OmnichannelCardToolbar(salesCard());
  // The toolbar is on the heap so it can be destroyed while this task is still running.
  auto saving = toolbar->runAction(CardToolbarModel::Action::excel);
  // Waiting for the request to arrive puts the deletion at a known point: the upload has begun and
  // its reply is still to come.
  ASSERT_TRUE(QTest::qWaitFor([&] { return backend.requestsFor(QStringLiteral("desktop_drop_push")).size() == 1; }, kHangBoundMs));
  delete toolbar;
  // The task has to finish without its toolbar: the file stays, and the step that would open the
  // preview is left out.
  QCoro::waitFor(std::move(saving));
  EXPECT_EQ(filesIn(QStringLiteral("Desktop")).size(), 1);
  EXPECT_TRUE(previews.isEmpty());
}

// Sharing goes through a save and an upload first, since the message carries the link the upload
// returned.
TEST_F(CardToolbarActions, WhatsAppSharesTheUploadedReportLink) {
  backend.on(kBusiness, QStringLiteral("desktop_drop_push"),
             FakeReply::json({{"id", 93}, {"file_url", "https://files.example.pe/93.pdf"}}));
  OmnichannelCardToolbar toolbar(salesCard());
  QCoro::waitFor(toolbar.runAction(CardToolbarModel::Action::whatsApp));
  ASSERT_EQ(opener->urls.size(), 1);
  // The message travels inside the link in encoded form, so it is fully decoded before being
  // compared with its line breaks, emojis and bold marks.
  const QString text = QUrlQuery(opener->urls[0]).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded);
  EXPECT_EQ(text, QStringLiteral("📊 *Ventas de hoy*\n🏢 Bodega Sol (Centro)\n• Ventas: S/ 20.00\n"
                                 "📄 *Ver archivo:* https://files.example.pe/93.pdf\n🤖 _Ixa (v0.9.4)_"));
  EXPECT_EQ(filesIn(QStringLiteral("Desktop")).size(), 1);
  // A share the system accepted leaves no status line; WhatsApp itself is the sign that it worked.
  EXPECT_FALSE(toolbar.statusLine());
}

// Every press that hands a file, a folder's file or WhatsApp to the system's programs, refused by the
// system: the place pressed says so in words, never only the log.
TEST_F(CardToolbarActions, EveryOpeningTheSystemRefusesIsToldWhereItWasPressed) {
  struct RefusingOpener : RecordingOpener {
    bool openFile(const QString& path) override {
      RecordingOpener::openFile(path);
      return false;
    }
    bool openUrl(const QUrl& url) override {
      RecordingOpener::openUrl(url);
      return false;
    }
  };
  const auto refusing = std::make_shared<RefusingOpener>();
  backend.on(kBusiness, QStringLiteral("desktop_drop_push"),
             FakeReply::json({{"id", 94}, {"file_name", "Korvalis_Ventas.xlsx"}, {"file_type", "xlsx"}, {"file_url", "https://files.example.pe/94.xlsx"}}));
  // What the user reads in `view`, besides the texts it held before the press.
  const auto said = [](const QWidget* view) {
    QStringList texts;
    for (const QLabel* label : view->findChildren<QLabel*>())
      if (label->isVisibleTo(view) && label->text().startsWith(QStringLiteral("No se pudo abrir"))) texts << label->text();
    return texts;
  };
  // A file of ours on the Desktop and in the hub's list.
  const ExportResult saved = QCoro::waitFor(drops().sendCardToDesktop(QStringLiteral("Centro"), salesCard(), QStringLiteral("Bodega Sol")));
  ASSERT_TRUE(saved.success);
  ASSERT_EQ(drops().cloudFiles().size(), 1);
  SystemOpener::setInstance(refusing);
  // Puts the recording opener back however the test ends, including an early return from a failed
  // assertion.
  const auto restore = qScopeGuard([this] { SystemOpener::setInstance(opener); });

  // Each entry builds a view, presses one control and hands the view back. The view has to stay
  // alive, since the refusal may reach it after the press has returned. The last column is a word
  // the message must hold: the program, or the folder where the file can be found.
  const struct {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> press;
    const char* words;
  } presses[] = {
      {"the toolbar's WhatsApp",
       [] {
         auto toolbar = std::make_unique<OmnichannelCardToolbar>(salesCard());
         QCoro::waitFor(toolbar->runAction(CardToolbarModel::Action::whatsApp));
         return std::unique_ptr<QWidget>(std::move(toolbar));
       },
       "WhatsApp"},
      {"the toolbar's PDF, opened once saved",
       [] {
         // The action saves the file and then opens it by itself, so the refusal concerns the
         // opening and the message has to say where the saved file is.
         auto toolbar = std::make_unique<OmnichannelCardToolbar>(salesCard());
         QCoro::waitFor(toolbar->runAction(CardToolbarModel::Action::pdf));
         return std::unique_ptr<QWidget>(std::move(toolbar));
       },
       "Escritorio"},
      {"the preview's file",
       [&] {
         auto preview = std::make_unique<ReportDownloadPreviewModal>(salesCard(), QStringLiteral("Excel"), std::nullopt, saved);
         preview->findChild<QPushButton*>(QStringLiteral("openFile"))->click();
         return std::unique_ptr<QWidget>(std::move(preview));
       },
       "Escritorio"},
      {"the preview's WhatsApp",
       [&] {
         auto preview = std::make_unique<ReportDownloadPreviewModal>(salesCard(), QStringLiteral("Excel"), std::nullopt, saved);
         preview->findChild<QPushButton*>(QStringLiteral("shareWhatsApp"))->click();
         return std::unique_ptr<QWidget>(std::move(preview));
       },
       "WhatsApp"},
      {"the hub's saved card",
       [] {
         auto hub = std::make_unique<IxaCloudHubModal>(salesCard());
         QCoro::waitFor(hub->saveCard(false));
         return std::unique_ptr<QWidget>(std::move(hub));
       },
       "Escritorio"},
      {"the hub's file",
       [] {
         // Built without a card, so the press concerns the file already in the list and not a new
         // save.
         auto hub = std::make_unique<IxaCloudHubModal>(std::nullopt);
         hub->findChild<QPushButton*>(QStringLiteral("openFile"))->click();
         return std::unique_ptr<QWidget>(std::move(hub));
       },
       "Escritorio"},
      {"the hub's WhatsApp",
       [] {
         auto hub = std::make_unique<IxaCloudHubModal>(std::nullopt);
         hub->findChild<QPushButton*>(QStringLiteral("shareFile"))->click();
         return std::unique_ptr<QWidget>(std::move(hub));
       },
       "WhatsApp"},
  };
  for (const auto& press : presses) {
    SCOPED_TRACE(press.name);
    // The opener is shared by all the rows, so its count is taken before each press and has to
    // have grown afterwards.
    const qsizetype asked = refusing->files.size() + refusing->urls.size();
    const std::unique_ptr<QWidget> view = press.press();
    // The system answers on a thread of its own; the words follow its answer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !said(view.get()).isEmpty(); }, kHangBoundMs)) << "nothing said";
    EXPECT_GT(refusing->files.size() + refusing->urls.size(), asked) << "the system was not asked";
    const QStringList words = said(view.get());
    // One message and no more: the same refusal told in two labels would fail here.
    EXPECT_EQ(words.size(), 1) << "said: " << words.join(QLatin1Char('|')).toStdString();
    // Reading the first text of an empty list is not allowed, and the checks above do not stop the
    // test when nothing was said.
    if (!words.isEmpty()) {
      EXPECT_TRUE(words.first().contains(QLatin1String(press.words))) << words.first().toStdString();
    }
  }
}

// A new card's caption stays when the toolbar is laid out again.
TEST_F(CloudDialogs, ANewCardKeepsItsCaptionThroughAResize) {
  OmnichannelCardToolbar toolbar(salesCard());
  // The card is swapped from a sale report to a voucher before the first layout. The resize then
  // makes the toolbar lay itself out again, which must not bring back the caption of the first
  // card.
  toolbar.setCard(voucher());
  toolbar.show();
  toolbar.resize(420, toolbar.sizeHint().height());
  QApplication::processEvents();
  EXPECT_EQ(labelTexts(&toolbar, QStringLiteral("caption")), QStringList{QStringLiteral("PDF · Ticket · WhatsApp")});
}

TEST_F(CloudDialogs, ToolbarAndShareSheetLookTheirPart) {
  OmnichannelCardToolbar ordinary(salesCard());
  OmnichannelCardToolbar sale(voucher());
  EXPECT_EQ(labelTexts(&ordinary, QStringLiteral("caption")), QStringList{QStringLiteral("PDF · Excel · Imagen · WhatsApp")});
  EXPECT_EQ(labelTexts(&sale, QStringLiteral("caption")), QStringList{QStringLiteral("PDF · Ticket · WhatsApp")});
  ordinary.show();
  ordinary.resize(420, ordinary.sizeHint().height());
  shoot(&ordinary, "card_toolbar");

  CardShareSheet sheet(salesCard());
  QStringList options;
  for (TapArea* option : sheet.findChildren<TapArea*>(QStringLiteral("option"))) options << option->accessibleName();
  // The order is part of the check, and the tap further down relies on it.
  EXPECT_EQ(options, (QStringList{"Enviar por WhatsApp", "Descargar PDF", "Exportar Excel", "Guardar Imagen", "Mis Archivos"}));
  sheet.show();
  shoot(&sheet, "share_sheet");
  // Index 2 is the Excel option. The tap has to both record the choice and close the sheet.
  sheet.findChildren<TapArea*>(QStringLiteral("option"))[2]->tap();
  EXPECT_EQ(sheet.choice(), CardToolbarModel::Action::excel);
  EXPECT_FALSE(sheet.isVisible());

  // Opened for its picture alone; nothing is checked on it.
  CardShareSheet voucherSheet(voucher());
  voucherSheet.show();
  shoot(&voucherSheet, "share_sheet_voucher");
}

// Four different dialogs are put through the same steps, so all of them have to sit on the same
// kind of backdrop and close in the same way.
TEST_F(CloudDialogs, SheetsDimTheWindowAndCloseOnAPressOutside) {
  // Held outside the loop because opening the hub returns a task that goes on for as long as the
  // hub is open; it must not be dropped when the opening function returns.
  std::optional<QCoro::Task<void>> hubShown;
  ExportResult saved;
  saved.success = true;
  saved.fileName = QStringLiteral("Reporte.pdf");
  const struct {
    const char* name;
    std::function<void(QWidget* window)> open;
  } cases[] = {
      {"share sheet",
       [](QWidget* window) {
         auto* toolbar = new OmnichannelCardToolbar(salesCard(), {}, window);
         toolbar->setGeometry(0, 600, 900, 60);
         toolbar->show();
         QTest::mouseClick(toolbar->findChild<QPushButton*>(QStringLiteral("shareButton")), Qt::LeftButton);
       }},
      {"report preview",
       [&saved](QWidget* window) { ReportDownloadPreviewModal::show(window, chartCard(), QStringLiteral("PDF"), std::nullopt, saved); }},
      {"cloud hub", [&hubShown](QWidget* window) { hubShown.emplace(IxaCloudHubModal::show(window, salesCard())); }},
      {"question catalogue", [](QWidget* window) { PredefinedCatalogModal::show(window, {}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    window.resize(900, 700);
    window.show();
    c.open(&window);
    // Guarded, so it turns null when the dialog is deleted. The last check of the loop waits for
    // exactly that, not merely for the dialog to be hidden.
    QPointer<QDialog> dialog;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = window.findChild<QDialog*>()) && dialog->isVisible(); }, kHangBoundMs));
    auto* backdrop = qobject_cast<IxaOverlaySheet*>(dialog->parentWidget());
    ASSERT_NE(backdrop, nullptr);
    // The backdrop covers the window completely, so a press anywhere outside the sheet falls on
    // it.
    EXPECT_EQ(backdrop->geometry(), window.rect());
    const QColor ground = window.palette().window().color();
    // The point is in the corner, outside the sheet. Its lightness must drop below 70 percent of
    // the window's own background, a limit relative to the palette in use.
    EXPECT_LT(window.grab().toImage().pixelColor(4, 4).lightness(), ground.lightness() * 0.7) << "the window is dimmed";
    shoot(&window, c.name);
    QTest::mouseClick(backdrop, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, kHangBoundMs));
  }
}

TEST_F(CloudDialogs, CatalogueHandsTheChosenQuestionOverAfterClosing) {
  QStringList chosen;
  bool closedFirst = false;
  PredefinedCatalogModal::show(nullptr, [&](const QString& question) {
    chosen << question;
    // Asked inside the callback, at the moment the question is handed over: finding no visible
    // catalogue then proves that the sheet had closed before.
    closedFirst = !openDialog<PredefinedCatalogModal>();
  });
  PredefinedCatalogModal* sheet = openDialog<PredefinedCatalogModal>();
  ASSERT_TRUE(sheet);
  const QList<TapArea*> tiles = sheet->findChildren<TapArea*>(QStringLiteral("catalogueTile"));
  // One tile for each catalogue entry, before any filter is chosen.
  ASSERT_EQ(tiles.size(), 29);
  // A neutral profile: the thirteen sales entries first, in catalogue order, the first three marked.
  EXPECT_EQ(labelTexts(sheet, QStringLiteral("tileCategory")).filter(QStringLiteral("★ Principal en tu perfil")).size(), 3);
  EXPECT_FALSE(sheet->findChildren<TapArea*>(QStringLiteral("frequentTile")).isEmpty());
  shoot(sheet, "question_catalogue");

  // No catalogue entry belongs to this chip, so its list is empty.
  sheet->selectChip(QStringLiteral("Por Audio"));
  // The tiles of the former filter are deleted by a posted event and would still be counted
  // without this.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(sheet->findChildren<TapArea*>(QStringLiteral("catalogueTile")).isEmpty());
  // The chip's own text is used as the filter, so the test does not repeat the name of a category.
  // Under a category, the frequent questions and the star marks both disappear.
  const QString category = sheet->findChildren<QPushButton*>(QStringLiteral("chip"))[2]->text();
  sheet->selectChip(category);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(sheet->findChildren<TapArea*>(QStringLiteral("frequentTile")).isEmpty());
  EXPECT_TRUE(labelTexts(sheet, QStringLiteral("tileCategory")).filter(QStringLiteral("★")).isEmpty());

  TapArea* first = sheet->findChildren<TapArea*>(QStringLiteral("catalogueTile"))[0];
  // Read before the tap, because closing the sheet can destroy the tile. The accessible name is
  // the question itself, the same text the callback receives.
  const QString question = first->accessibleName();
  first->tap();
  // Compared with the whole list, so a question handed over twice fails as well.
  ASSERT_TRUE(QTest::qWaitFor([&] { return chosen == QStringList{question}; }, kHangBoundMs));
  EXPECT_TRUE(closedFirst);
}

TEST_F(CloudDialogs, CatalogueChipRowReachesItsLastChipWithAPlainWheel) {
  PredefinedCatalogModal::show(nullptr, {});
  PredefinedCatalogModal* sheet = openDialog<PredefinedCatalogModal>();
  ASSERT_TRUE(sheet);
  auto* row = sheet->findChild<SidewaysScrollArea*>(QStringLiteral("chipRow"));
  ASSERT_NE(row, nullptr);
  // The row needs its layout before it can be asked what is in view.
  QCoreApplication::processEvents();
  const QPushButton* last = sheet->findChildren<QPushButton*>(QStringLiteral("chip")).constLast();
  // A condition for the rest: if the last chip were in view from the start, the wheel check would
  // pass without any scrolling.
  ASSERT_FALSE(SidewaysRowDriver::wholeInView(row, last)) << "the chips overflow the sheet's width";
  EXPECT_TRUE(row->edgeHint(Qt::RightEdge)->isVisible());
  // A row of every category is long: the wheel is flicked three notches at a time.
  EXPECT_TRUE(SidewaysRowDriver::wheelUntilInView(row, last, -3 * 120));
  // Once the row has moved, there are chips beyond the left edge too, and the hint on that side
  // has to appear.
  EXPECT_TRUE(row->edgeHint(Qt::LeftEdge)->isVisible());
  sheet->close();
}

}  // namespace
