// Every text of the assistant's views reads on what is painted behind it, in the light and the dark
// theme, as the application holds them: on its page, which carries the theme's palette, and under
// the layout's style sheet, below which a view falls back to the application's own light palette.
#include "screen_fixture.h"
#include "support/text_contrast.h"

#include "screens/login_screen.h"
#include "widgets/chat/card_data_table.h"
#include "widgets/chat/chat_panel.h"
#include "widgets/chat/ixa_rich_text.h"
#include "widgets/chat/table_insight_card.h"
#include "widgets/chat/text_input_controller.h"
#include "widgets/credits/credits_history_sheet.h"
#include "widgets/export/card_share_sheet.h"
#include "widgets/export/report_download_preview_modal.h"
#include "widgets/update/ixa_update_dialog.h"
#include "widgets/team_settings/team_sheet_parts.h"
#include "widgets/panel/dynamic_environment_cards.h"
#include "widgets/panel/panel_widgets.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <rapidcheck.h>

namespace {

using TextContrast::Reading;

// The texts whose colours follow the theme: the chat's texts, the table card's, and the response
// panel's header and answer. Icons drawn with a glyph are no text; the accent chips and tabs keep
// their own fills and white ink in both themes and are left out.
bool isThemedText(QWidget* view) {
  static const QRegularExpression letter(QStringLiteral("\\w"));
  if (auto* text = qobject_cast<ElidedText*>(view))
    return text->objectName().startsWith(QStringLiteral("panelHeader")) && text->text().contains(letter);
  if (qobject_cast<CardDataTable*>(view) || qobject_cast<IxaRichText*>(view)) return true;
  if (auto* label = qobject_cast<QLabel*>(view)) return label->text().contains(letter);
  if (auto* edit = qobject_cast<QLineEdit*>(view)) return edit->text().contains(letter);
  return false;
}

// The application's page as it takes a theme (its palette, filled), with the layout's style sheet
// between it and the view.
class Page : public QWidget {
 public:
  explicit Page(bool dark) {
    setAutoFillBackground(true);
    setPalette((dark ? IxaTheme::darkTheme() : IxaTheme::lightTheme()).palette());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _layout = new QWidget;
    _layout->setObjectName(QStringLiteral("layout"));
    _layout->setStyleSheet(QStringLiteral("#layout { background: transparent; }"));
    layout->addWidget(_layout);
    new QVBoxLayout(_layout);
  }
  QWidget* layoutView() const { return _layout; }
  void hold(QWidget* view) {
    _layout->layout()->setContentsMargins(0, 0, 0, 0);
    _layout->layout()->addWidget(view);
  }

 private:
  QWidget* _layout;
};

struct Contents {
  QString title;
  QStringList columns;
  QList<QStringList> rows;
};

InsightCardModel tableCard(const Contents& contents) {
  InsightCardModel card;
  card.id = QStringLiteral("t1");
  card.type = CardType::table;
  card.title = contents.title;
  card.tableColumns = contents.columns;
  QList<Json> rows;
  for (const QStringList& row : contents.rows) {
    Json map = Json::object();
    for (int c = 0; c < contents.columns.size(); ++c) map[contents.columns[c].toStdString()] = row.value(c).toStdString();
    rows.append(map);
  }
  card.tableRows = rows;
  return card;
}

ChatMessage replyWith(const InsightCardModel& card) {
  ChatMessage message;
  message.id = QStringLiteral("r1");
  message.sender = MessageSender::ixa;
  message.text = QStringLiteral("Así van tus **cobros** de hoy.");
  message.cards = {card};
  return message;
}

QString shotsDir() {
  const QString dir = qEnvironmentVariable("IXA_SHOTS_DIR");
  return dir.isEmpty() ? QDir::tempPath() + QStringLiteral("/ixa_screen_shots") : dir;
}

class ThemeContrastTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    DynamicEnvironmentCards::setAnimationsInstant(true);
  }
  void TearDown() override {
    page.reset();
    DynamicEnvironmentCards::setAnimationsInstant(false);
    service().setDarkMode(false);
    ScreenTest::TearDown();
  }

  void show(bool dark, QWidget* view, QSize size) {
    service().setDarkMode(dark);
    page = std::make_unique<Page>(dark);
    page->hold(view);
    page->resize(size);
    page->show();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  // The response panel over the desktop layout, holding the reply's card.
  void showPanel(bool dark, const Contents& contents) {
    DynamicEnvironmentInputs inputs;
    inputs.card = std::make_shared<const InsightCardModel>(tableCard(contents));
    inputs.lastAssistantMessage = replyWith(*inputs.card);
    inputs.replyVersion = 1;
    inputs.onSend = [](const QString&) {};
    show(dark, new DynamicEnvironmentCards(std::move(inputs)), QSize(470, 640));
  }

  // The chat panel with the reply and its table card.
  void showChat(bool dark, const Contents& contents) {
    auto* chat = new ChatPanel(&input, {});
    show(dark, chat, QSize(380, 520));
    chat->refresh({replyWith(tableCard(contents))}, false, false);
    QCoreApplication::processEvents();
  }

  QList<Reading> unreadable() {
    QList<Reading> low;
    for (const Reading& reading : TextContrast::readTexts(page.get(), isThemedText))
      if (reading.contrast < 3.0) low.append(reading);
    return low;
  }

  static std::string describe(const QList<Reading>& readings) {
    std::string out;
    for (const Reading& r : readings)
      out += r.name.toStdString() + " ink " + r.ink.name().toStdString() + " on " + r.ground.name().toStdString() + " (" +
             std::to_string(r.contrast) + ")\n";
    return out;
  }

  void saveShot(const QString& name) {
    QDir().mkpath(shotsDir());
    page->grab().save(shotsDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
  }

  TextInputController input;
  std::unique_ptr<Page> page;
};

const Contents kCollections{QStringLiteral("Cobros por método"),
                            {QStringLiteral("Método"), QStringLiteral("Monto")},
                            {{QStringLiteral("Yape"), QStringLiteral("S/ 120.50")},
                             {QStringLiteral("Efectivo"), QStringLiteral("S/ 300.00")},
                             {QStringLiteral("Plin"), QStringLiteral("S/ 12.00")}}};

TEST_F(ThemeContrastTest, ThePanelsHeaderTitleReadsOnThePanelsGroundInBothThemes) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    showPanel(dark, kCollections);
    auto* title = page->findChild<ElidedText*>(QStringLiteral("panelHeaderTitle"));
    ASSERT_NE(title, nullptr);
    const QImage shot = page->grab().toImage();
    const QPoint at = title->mapTo(page.get(), QPoint(title->width() - 2, 1)) * shot.devicePixelRatio();
    // Beside the title's last letters lies the panel's own ground, not the page's.
    EXPECT_EQ(shot.pixelColor(at).name(), PanelColors::forMode(dark).ground.name());
    EXPECT_TRUE(unreadable().isEmpty()) << describe(unreadable());
    saveShot(dark ? QStringLiteral("panel_dark") : QStringLiteral("panel_light"));
  }
}

TEST_F(ThemeContrastTest, TheChatsTableCardKeepsItsLightLookAndDarkInkInBothThemes) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    showChat(dark, kCollections);
    auto* table = page->findChild<CardDataTable*>();
    ASSERT_NE(table, nullptr);
    const QImage shot = page->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double scale = shot.devicePixelRatio();
    const Reading reading = TextContrast::read(shot, QRect(table->mapTo(page.get(), QPoint(0, 0)) * scale, table->size() * scale));
    EXPECT_GT(TextContrast::luminance(reading.ground), 0.6) << reading.ground.name().toStdString();
    EXPECT_TRUE(unreadable().isEmpty()) << describe(unreadable());
    saveShot(dark ? QStringLiteral("chat_table_dark") : QStringLiteral("chat_table_light"));
  }
}

// Every scroll area of each sheet, preview and panel, found by walking its widgets. On the dark page
// its bars are shown even where its content fits: a bar draws no groove, frame or arrow of its own,
// so it is as dark as the ground beside it. On the light page a bar shown is no dark one.
TEST_F(ThemeContrastTest, EveryScrollBarTakesTheLightOrDarkOfItsPage) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    Contents many = kCollections;
    for (int i = 0; i < 6; ++i) many.rows.append(many.rows.first());
    const auto dialog = [&](QWidget* sheet, QSize size) {
      sheet->setWindowFlags(Qt::Widget);
      show(dark, sheet, size);
    };
    // A sheet opened the way the application opens it: over the window, which keeps the
    // application's own light palette (the theme's is set on the screens inside it).
    const auto overPage = [&](QSize size, const std::function<void()>& open) {
      show(dark, new QWidget, size);
      page->setPalette(QApplication::palette());
      open();
      ASSERT_TRUE(QTest::qWaitFor([&] { return page->findChild<QDialog*>() && page->findChild<QDialog*>()->isVisible(); }, kHangBoundMs));
    };
    const std::pair<const char*, std::function<void()>> views[] = {
        {"login", [&] { show(dark, new IxaLoginScreen, QSize(520, 320)); }},
        {"chat", [&] { showChat(dark, many); }},
        {"panel", [&] { showPanel(dark, many); }},
        {"credits history", [&] {
           Json history = Json::array();
           for (int i = 0; i < 16; ++i) history.push_back({{"description", "Emitir boleta"}, {"credits", 2}, {"date", "05/03 09:01"}});
           backend.on(QStringLiteral("businessapi"), QStringLiteral("credits_overview"),
                      FakeReply::json({{"status", "ok"}, {"credits", {{"remaining", 1900}, {"total", 2000}, {"history", history}}}}));
           QCoro::waitFor(service().refreshCreditsFromServer());
           show(dark, new CreditsHistorySheet, QSize(480, 640));
         }},
        {"share sheet", [&] {
           service().setDarkMode(dark);
           dialog(new CardShareSheet(tableCard(kCollections)), QSize(420, 300));
         }},
        {"team sheet", [&] {
           service().setDarkMode(dark);
           auto* sheet = new TeamSheetParts::Sheet(0.9, 560);
           for (int i = 0; i < 30; ++i) sheet->body()->addWidget(new QLabel(QStringLiteral("Abrir conversación del grupo")));
           dialog(sheet, QSize(420, 300));
         }},
        {"export preview", [&] {
           service().setDarkMode(dark);
           ExportResult saved;
           saved.success = true;
           saved.fileName = QStringLiteral("Reporte.pdf");
           overPage(QSize(440, 420), [&] { ReportDownloadPreviewModal::show(page.get(), tableCard(many), QStringLiteral("PDF"), std::nullopt, saved); });
         }},
        {"update offer", [&] {
           backend.on(QStringLiteral("mobileposapi"), QStringLiteral("check_update"),
                      FakeReply::json({{"status", "ok"}, {"latest_version", "0.9.5"},
                                       {"changelog", "• Caja en vivo.\n• Ventas por sede.\n• Deudores al día.\n• Voz nueva.\n• Más rápido."}}));
           overPage(QSize(360, 300), [&] { IxaUpdateDialog::show(page.get()); });
           ASSERT_TRUE(QTest::qWaitFor([&] { return page->findChild<QLabel*>(QStringLiteral("updateChangelog")); }, kHangBoundMs));
         }},
    };
    for (const auto& [name, open] : views) {
      SCOPED_TRACE(name);
      open();
      QList<QScrollBar*> bars;
      for (QAbstractScrollArea* area : page->findChildren<QAbstractScrollArea*>()) {
        if (!area->isVisible()) continue;
        for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
          const bool vertical = bar->orientation() == Qt::Vertical;
          // A bar turned off for good never shows.
          if (bar->isVisible() || !dark ||
              (vertical ? area->verticalScrollBarPolicy() : area->horizontalScrollBarPolicy()) == Qt::ScrollBarAlwaysOff)
            continue;
          vertical ? area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn) : area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        }
        QCoreApplication::processEvents();
        for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
          if (bar->isVisible() && bar->width() > 0 && bar->height() > 0) bars << bar;
      }
      if (dark) {
        ASSERT_FALSE(bars.isEmpty());
      }
      const QImage shot = page->grab().toImage().convertToFormat(QImage::Format_RGB32);
      const double scale = shot.devicePixelRatio();
      const auto median = [&](const QRect& place) {
        std::vector<double> values;
        for (int y = std::max(0, place.top()); y <= std::min(shot.height() - 1, place.bottom()); ++y)
          for (int x = std::max(0, place.left()); x <= std::min(shot.width() - 1, place.right()); ++x)
            values.push_back(TextContrast::luminance(shot.pixelColor(x, y)));
        if (values.empty()) return 0.0;
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
      };
      for (QScrollBar* bar : bars) {
        const QRect place(bar->mapTo(page.get(), QPoint(0, 0)) * scale, bar->size() * scale);
        if (!dark) {
          double darkest = 1;
          for (int y = place.top(); y <= place.bottom(); ++y)
            for (int x = place.left(); x <= place.right(); ++x) darkest = std::min(darkest, TextContrast::luminance(shot.pixelColor(x, y)));
          EXPECT_GT(darkest, 0.35);
          continue;
        }
        // The ground just before the bar: left of a standing bar, above a lying one.
        const QRect beside = bar->orientation() == Qt::Vertical ? QRect(place.left() - 4, place.top(), 4, place.height())
                                                                  : QRect(place.left(), place.top() - 4, place.width(), 4);
        EXPECT_LE(median(place), median(beside) + 0.1)
            << bar->parentWidget()->parentWidget()->objectName().toStdString() << " "
            << (bar->orientation() == Qt::Vertical ? "vertical" : "horizontal");
      }
      saveShot(QStringLiteral("%1_scroll_%2").arg(QLatin1String(name), dark ? "dark" : "light"));
    }
  }
}

// Whatever the card holds, every text of the panel and of the chat reads at 3:1 or better in both
// themes.
TEST_F(ThemeContrastTest, EveryTextReadsOnItsGroundForAnyTableInBothThemes) {
  const auto word = rc::gen::map(rc::gen::container<std::string>(rc::gen::inRange('a', 'z')), [](std::string s) {
    return QString::fromStdString(s.empty() ? std::string("x") : s.substr(0, 14));
  });
  EXPECT_TRUE(rc::check("texts read in both themes", [&] {
    Contents contents;
    contents.title = *word;
    const int columns = *rc::gen::inRange(1, 5);
    for (int c = 0; c < columns; ++c) contents.columns.append(*word + QString::number(c));
    const int rows = *rc::gen::inRange(0, 9);
    for (int r = 0; r < rows; ++r) {
      QStringList row;
      for (int c = 0; c < columns; ++c)
        row.append(*rc::gen::arbitrary<bool>() ? QStringLiteral("S/ %1.50").arg(*rc::gen::inRange(0, 99999)) : *word);
      contents.rows.append(row);
    }
    const bool dark = *rc::gen::arbitrary<bool>();
    const bool chat = *rc::gen::arbitrary<bool>();
    if (chat)
      showChat(dark, contents);
    else
      showPanel(dark, contents);
    const QList<Reading> low = unreadable();
    RC_LOG() << (chat ? "chat " : "panel ") << (dark ? "dark\n" : "light\n") << describe(low);
    RC_ASSERT(low.isEmpty());
  }));
}

}  // namespace
