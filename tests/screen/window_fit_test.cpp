// What opens over the main screen fits the window it opens in, at the sizes of a shop's screen:
// the main screen's own controls, the panel's export row, the share sheet, the mascot's own sheet
// and the sale preview on the stage, in both themes.
#include "main_screen_fixture.h"
#include "support/hang_bound.h"
#include "support/shown_whole.h"

#include "widgets/common/ixa_overlay_sheet.h"
#include "widgets/common/text_box.h"
#include "widgets/export/card_share_sheet.h"
#include "widgets/export/omnichannel_card_toolbar.h"
#include "widgets/mascot/ixa_mascot_actions_sheet.h"
#include "widgets/mascot/audio_waveform_widget.h"
#include "widgets/mascot/ixa_mascot_widget.h"
#include "widgets/panel/dynamic_environment_cards.h"
#include "widgets/panel/panel_widgets.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <rapidcheck/gtest.h>

namespace {

class WindowFitTest : public MainScreenTest {
 protected:
  void TearDown() override {
    DynamicEnvironmentCards::setAnimationsInstant(false);
    MainScreenTest::TearDown();
  }

  QRect inScreen(const QWidget* widget) const { return QRect(widget->mapTo(screen.get(), QPoint(0, 0)), widget->size()); }

  ::testing::AssertionResult shownWhole(const QWidget* widget) const { return ::shownWhole(widget, screen.get()); }

  // A reply with a table card of `rows` rows, titled `title` when one is given, whose panel has
  // popped up with its export row.
  OmnichannelCardToolbar* showPanel(int width, int height, bool dark, int rows = 2, const QString& title = {}) {
    DynamicEnvironmentCards::setAnimationsInstant(true);
    Json reply = chatReply(QStringLiteral("Así van tus cobros."));
    if (!title.isEmpty()) reply["cards"][0]["title"] = title.toStdString();
    Json& table = reply["cards"][0]["rows"];
    for (int row = int(table.size()); row < rows; ++row) table.push_back({{"method", "Cuenta " + std::to_string(row)}, {"amount", 10 + row}});
    backend.on(kAgent, QStringLiteral("agent_chat"), FakeReply::json(reply));
    showScreen(width, height);
    service().setDarkMode(dark);
    QCoro::waitFor(screen->state()->_sendMessage(QStringLiteral("Cobros de hoy")));
    EXPECT_TRUE(waitIdleTurn(screen->state()));
    services->finishSpeech();
    QCoreApplication::processEvents();
    OmnichannelCardToolbar* toolbar = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (toolbar = screen->findChild<OmnichannelCardToolbar*>()) && toolbar->isVisible(); },
                                kHangBoundMs));
    QCoreApplication::processEvents();
    return toolbar;
  }

  // A reply whose card is the pre-sale preview of `customer` buying `quantity` of `item` at `price`.
  static Json previewReply(const QString& customer, const QString& item, double quantity = 1, double price = 100) {
    Json reply = chatReply(QStringLiteral("Aquí tienes la vista previa de la preventa #141."));
    const Json preview = {{"status", "preview"},   {"sale_prev_id", 141},
                          {"doc_type", "nota_venta"}, {"name", customer.toStdString()},
                          {"total", quantity * price}, {"email_enabled", true},
                          {"sender_email", "ventas@minimarketlosandes.pe"},
                          {"items", Json::array({{{"name", item.toStdString()}, {"quantity", quantity}, {"price", price}}})}};
    reply["cards"] = Json::array({{{"type", "kpi"},
                                   {"title", "Vista previa"},
                                   {"items", Json::array({{{"label", "Total"}, {"value", 100}, {"format", "money"}}})},
                                   {"customer_data", preview}}});
    return reply;
  }

  // The preview of `customer` and `item` on the stage of the screen shown, after its turn and speech.
  QWidget* showPreview(const QString& customer, const QString& item, double quantity = 1, double price = 100) {
    DynamicEnvironmentCards::setAnimationsInstant(true);
    backend.on(kAgent, QStringLiteral("agent_chat"), FakeReply::json(previewReply(customer, item, quantity, price)));
    QCoro::waitFor(screen->state()->_sendMessage(QStringLiteral("Ver vista previa")));
    EXPECT_TRUE(waitIdleTurn(screen->state()));
    services->finishSpeech();
    QCoreApplication::processEvents();
    QWidget* preview = nullptr;
    const auto shown = [&] {
      preview = nullptr;
      for (QWidget* section : screen->findChildren<QWidget*>(QStringLiteral("salePrevPreviewSection")))
        if (section->isVisible() && section->window() == screen.get()) preview = section;
      return preview != nullptr;
    };
    EXPECT_TRUE(QTest::qWaitFor(shown, kHangBoundMs));
    QCoreApplication::processEvents();
    return preview;
  }

  // Everything in the panel's body lies within its viewport, nothing can be slid sideways and no
  // label is squeezed below the width it needs.
  static ::testing::AssertionResult fitsItsPanel(const QWidget* preview) {
    const QScrollArea* area = nullptr;
    for (const QWidget* holder = preview; holder && !area; holder = holder->parentWidget()) area = qobject_cast<const QScrollArea*>(holder);
    if (!area) return ::testing::AssertionFailure() << "the preview lies in no scroll area";
    const QWidget* viewport = area->viewport();
    if (area->widget()->width() > viewport->width())
      return ::testing::AssertionFailure() << "the body is " << area->widget()->width() << " px wide in a viewport of "
                                           << viewport->width();
    if (area->horizontalScrollBar()->maximum() > 0)
      return ::testing::AssertionFailure() << "it slides " << area->horizontalScrollBar()->maximum() << " px sideways";
    for (const QWidget* widget : area->widget()->findChildren<QWidget*>()) {
      if (!widget->isVisibleTo(viewport)) continue;
      const int right = widget->mapTo(viewport, QPoint(widget->width(), 0)).x();
      if (right > viewport->width())
        return ::testing::AssertionFailure() << widget->metaObject()->className() << " " << widget->objectName().toStdString()
                                             << " ends at " << right << " past the viewport's " << viewport->width();
      if (const auto* label = qobject_cast<const QLabel*>(widget); label && label->width() < label->minimumSizeHint().width())
        return ::testing::AssertionFailure() << "\"" << label->text().toStdString() << "\" is " << label->width()
                                             << " px wide, below its " << label->minimumSizeHint().width();
    }
    return ::testing::AssertionSuccess();
  }

  // Every label of the preview that holds a figure (digits, grouping, "S/", "×") shows it on one
  // line and whole: a number is never split nor cut.
  static ::testing::AssertionResult figuresWhole(const QWidget* preview) {
    static const QRegularExpression figure(QStringLiteral("^(S/ )?[0-9][0-9,.]*( × [0-9][0-9,.]*)?$"));
    int figures = 0;
    for (const QLabel* label : preview->findChildren<QLabel*>()) {
      if (!label->isVisibleTo(preview) || !figure.match(label->text()).hasMatch()) continue;
      ++figures;
      const int needed = label->fontMetrics().horizontalAdvance(label->text());
      // Narrower than its one line, a label wraps or cuts it.
      if (label->contentsRect().width() < needed)
        return ::testing::AssertionFailure() << "\"" << label->text().toStdString() << "\" has " << label->contentsRect().width()
                                             << " px of its " << needed;
    }
    if (figures < 2) return ::testing::AssertionFailure() << figures << " figures shown";
    return ::testing::AssertionSuccess();
  }

  // Every heading and label of the preview (the tag, "Cambiar", the table's headers, the totals) shows
  // all its words inside the panel's viewport: none cut, none past the panel's edge.
  static ::testing::AssertionResult labelsWhole(const QWidget* preview) {
    const QScrollArea* area = nullptr;
    for (const QWidget* holder = preview; holder && !area; holder = holder->parentWidget()) area = qobject_cast<const QScrollArea*>(holder);
    if (!area) return ::testing::AssertionFailure() << "the preview lies in no scroll area";
    const QWidget* viewport = area->viewport();
    int labels = 0;
    for (const QWidget* widget : preview->findChildren<QWidget*>()) {
      if (!widget->isVisibleTo(preview)) continue;
      QString text;
      ::testing::AssertionResult whole = ::testing::AssertionSuccess();
      if (const auto* label = qobject_cast<const QLabel*>(widget); label && !label->text().isEmpty()) {
        text = label->text();
        whole = readsWhole(label);
      } else if (const auto* elided = qobject_cast<const ElidedText*>(widget)) {
        text = elided->text();
        if (elided->shownLines().join(QLatin1Char(' ')) != text)
          whole = ::testing::AssertionFailure() << "\"" << text.toStdString() << "\" shows as \""
                                                << elided->shownLines().join(QLatin1Char('|')).toStdString() << "\"";
      } else {
        continue;
      }
      ++labels;
      if (!whole) return whole;
      const QRect place(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
      if (place.left() < 0 || place.right() >= viewport->width())
        return ::testing::AssertionFailure() << "\"" << text.toStdString() << "\" lies at " << place.left() << ".." << place.right()
                                             << " in a viewport of " << viewport->width();
    }
    if (labels < 8) return ::testing::AssertionFailure() << labels << " labels shown";
    return ::testing::AssertionSuccess();
  }

  // The panel's title shows `identifier` whole at its end, however short its bar.
  ::testing::AssertionResult titleEndsWith(const QString& identifier) const {
    for (const auto* title : screen->findChildren<ElidedText*>(QStringLiteral("panelHeaderTitle"))) {
      if (!title->isVisible()) continue;
      const QString shown = title->shownLines().join(QLatin1Char('|'));
      if (!shown.endsWith(identifier))
        return ::testing::AssertionFailure() << "\"" << title->text().toStdString() << "\" shows as \"" << shown.toStdString()
                                             << "\" in " << title->width() << " px";
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no panel title shown";
  }

  // `label` shows all its words: on one line wide enough, or wrapped between words over the lines it needs.
  static ::testing::AssertionResult readsWhole(const QLabel* label) {
    const int width = label->contentsRect().width();
    const bool whole = label->wordWrap() ? TextBox::widestWord(label->font(), label->text()) <= width &&
                                               label->height() >= label->heightForWidth(label->width())
                                         : label->fontMetrics().horizontalAdvance(label->text()) <= width;
    if (whole) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << label->text().toStdString() << "\" is cut in " << width << " px";
  }

  // What of `widget` the window shows: the part every widget it lies in leaves in sight.
  QRect seenPart(const QWidget* widget) const {
    QRect seen = inScreen(widget);
    for (const QWidget* holder = widget->parentWidget(); holder && holder != screen.get(); holder = holder->parentWidget())
      seen &= inScreen(holder);
    return seen & screen->rect();
  }

  // The controls the window shows, none of them lying in another, none cut but by a list scrolled,
  // none over another.
  ::testing::AssertionResult controlsApartAndWhole() const {
    QList<QWidget*> controls;
    for (QWidget* widget : screen->findChildren<QWidget*>()) {
      if (!widget->isVisible() || widget->window() != screen.get()) continue;
      if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) || qobject_cast<IxaMascotWidget*>(widget) ||
          qobject_cast<AudioWaveformWidget*>(widget))
        controls << widget;
    }
    const auto name = [](const QWidget* w) {
      return std::string(w->metaObject()->className()) + " " + w->objectName().toStdString() + " " + w->accessibleName().toStdString();
    };
    for (const QWidget* control : std::as_const(controls)) {
      if (!screen->rect().contains(inScreen(control)) && !seenPart(control).isEmpty()) {
        bool scrolled = false;
        for (const QWidget* holder = control->parentWidget(); holder && !scrolled; holder = holder->parentWidget())
          if (auto* area = qobject_cast<const QAbstractScrollArea*>(holder)) scrolled = area->viewport()->isAncestorOf(control);
        if (!scrolled) return ::testing::AssertionFailure() << name(control) << " leaves the window";
      }
      if (seenPart(control) != inScreen(control) && !seenPart(control).isEmpty()) {
        const QWidget* cutter = nullptr;
        for (const QWidget* holder = control->parentWidget(); holder && holder != screen.get() && !cutter; holder = holder->parentWidget())
          if (!inScreen(holder).contains(inScreen(control))) cutter = holder;
        const QAbstractScrollArea* area = cutter ? qobject_cast<const QAbstractScrollArea*>(cutter->parentWidget()) : nullptr;
        if (!area || area->viewport() != cutter)
          return ::testing::AssertionFailure() << name(control) << " is cut by " << (cutter ? name(cutter) : "the window");
      }
    }
    for (qsizetype i = 0; i < controls.size(); ++i)
      for (qsizetype j = i + 1; j < controls.size(); ++j) {
        const QWidget* a = controls[i];
        const QWidget* b = controls[j];
        if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
        if (seenPart(a).intersects(seenPart(b)))
          return ::testing::AssertionFailure() << name(a) << " and " << name(b) << " overlap";
      }
    return ::testing::AssertionSuccess();
  }

  // Every mode tab ("Preguntar", "Hacer", "Coordinar") the window shows draws its whole word, and the
  // row keeps the icons beside them wherever it has room for all: they go only where words alone fit.
  ::testing::AssertionResult modeTabsWhole() const {
    int tabs = 0;
    double withIcons = 0;
    int room = 0;
    bool iconsHidden = false;
    for (const QWidget* tab : screen->findChildren<QWidget*>()) {
      if (!tab->objectName().startsWith(QStringLiteral("dockTab_")) || !tab->isVisible()) continue;
      ++tabs;
      const auto* label = tab->findChild<const ElidedText*>();
      if (!label) return ::testing::AssertionFailure() << tab->objectName().toStdString() << " has no text";
      const QStringList lines = label->shownLines();
      if (lines != QStringList{label->text()})
        return ::testing::AssertionFailure() << "\"" << label->text().toStdString() << "\" shows as \""
                                             << lines.join(QLatin1Char('|')).toStdString() << "\" in " << label->width() << " px";
      const auto* icon = tab->findChild<const PanelIconView*>();
      if (!icon) return ::testing::AssertionFailure() << tab->objectName().toStdString() << " has no icon";
      // The tightest look that keeps the icon: 5 px margins, 3 px between icon and word, 10.5 px letters.
      const QFontMetricsF small(panelFont(10.5, label->font().weight()));
      withIcons += 2 * 5 + icon->width() + 3 + small.horizontalAdvance(label->text()) + 2;
      room += tab->width();
      iconsHidden = iconsHidden || !icon->isVisibleTo(tab);
    }
    if (iconsHidden && withIcons <= room)
      return ::testing::AssertionFailure() << "the tabs drop their icons in " << room << " px, where icons and words take " << withIcons;
    if (tabs != 3) return ::testing::AssertionFailure() << tabs << " mode tabs shown";
    return ::testing::AssertionSuccess();
  }

  static std::string shotName(const char* what, int width, int height, bool dark) {
    return std::string(what) + "_" + std::to_string(width) + "x" + std::to_string(height) + (dark ? "_dark.png" : "_light.png");
  }
};

}  // namespace

// From a tall desktop to a short one and a short phone, the screen's controls lie apart and whole:
// the rail's tiles, the header, the figure above the dock's row, the dock, the chat; and the panel
// that pops up over the stage shows its title and its × below the top bar.
TEST_F(WindowFitTest, NoControlOverlapsAnotherOrLeavesTheWindow) {
  for (const bool dark : {false, true}) {
    for (const QSize size : {QSize(1280, 800), QSize(1024, 700), QSize(420, 860), QSize(420, 500), QSize(1280, 400)}) {
      SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()) + (dark ? " dark" : " light"));
      showScreen(size.width(), size.height());
      service().setDarkMode(dark);
      QCoreApplication::processEvents();
      saveShot(shotName("screen", size.width(), size.height(), dark).c_str());
      EXPECT_TRUE(controlsApartAndWhole());
      screen.reset();

      ASSERT_NE(showPanel(size.width(), size.height(), dark, 12), nullptr);
      saveShot(shotName("screen_panel", size.width(), size.height(), dark).c_str());
      QWidget* title = nullptr;
      for (QWidget* widget : screen->findChildren<QWidget*>(QStringLiteral("panelHeaderTitle")))
        if (widget->isVisible()) title = widget;
      ASSERT_NE(title, nullptr);
      EXPECT_TRUE(shownWhole(title));
      QWidget* close = nullptr;
      for (QWidget* widget : title->parentWidget()->findChildren<QWidget*>())
        if (widget->isVisible() && widget->accessibleName() == QStringLiteral("Cerrar")) close = widget;
      EXPECT_TRUE(shownWhole(close));
      screen.reset();
    }
  }
}

// A title with a family emoji shows as drawn: whole where the bar has room for it, else cut after
// the last character that fits, the family whole or not at all, from a phone to a desktop.
TEST_F(WindowFitTest, APanelTitleWithAFamilyShowsWhatItsBarHolds) {
  const QString family = QStringLiteral("👨‍👩‍👧");
  for (const bool dark : {false, true}) {
    for (const int width : {360, 420, 1280}) {
      for (const QString& title : {family + QStringLiteral(" Clientes"), QStringLiteral("Familia Pérez ") + family +
                                                                               QStringLiteral(" ventas del mes de diciembre en la sede Centro")}) {
        SCOPED_TRACE(title.toStdString() + " at " + std::to_string(width) + (dark ? " dark" : " light"));
        ASSERT_NE(showPanel(width, 800, dark, 2, title), nullptr);
        ElidedText* bar = nullptr;
        for (auto* widget : screen->findChildren<ElidedText*>(QStringLiteral("panelHeaderTitle")))
          if (widget->isVisible()) bar = widget;
        ASSERT_NE(bar, nullptr);
        const QFontMetricsF metrics(bar->font());
        const QStringList lines = bar->shownLines();
        ASSERT_EQ(lines.size(), 1);
        const QString& shown = lines.first();
        if (metrics.horizontalAdvance(title) <= bar->width()) {
          EXPECT_EQ(shown, title);
        } else {
          ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
          const QString start = shown.chopped(1);
          ASSERT_TRUE(title.startsWith(start)) << shown.toStdString();
          EXPECT_FALSE(start.endsWith(QChar(0x200D)) || start.endsWith(family.first(2))) << shown.toStdString();
          // The next character, a letter or the whole family, would not fit beside the "…".
          QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, title);
          characters.setPosition(start.size());
          const QString tried = title.first(characters.toNextBoundary()) + QChar(0x2026);
          EXPECT_GT(metrics.horizontalAdvance(tried), bar->width() - 1) << shown.toStdString() << " in " << bar->width() << " px";
        }
        const std::string kind = title.startsWith(family) ? "family_first" : "family_inside";
        saveShot(shotName(("panel_title_" + kind).c_str(), width, 800, dark).c_str());
        screen.reset();
      }
    }
  }
}

TEST_F(WindowFitTest, ThePanelsExportRowShowsWhole) {
  for (const bool dark : {false, true}) {
    for (const QSize size : {QSize(1024, 700), QSize(1280, 680)}) {
      SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()) + (dark ? " dark" : " light"));
      OmnichannelCardToolbar* toolbar = showPanel(size.width(), size.height(), dark, 12);
      ASSERT_NE(toolbar, nullptr);
      saveShot(shotName("panel", size.width(), size.height(), dark).c_str());
      EXPECT_TRUE(shownWhole(toolbar->findChild<QWidget*>(QStringLiteral("shareButton"))));
      EXPECT_TRUE(shownWhole(toolbar->findChild<QWidget*>(QStringLiteral("formatSummary"))));
      screen.reset();
    }
  }
}

TEST_F(WindowFitTest, TheShareSheetFitsTheWindowWithItsWholeTitle) {
  for (const bool dark : {false, true}) {
    for (const QSize size : {QSize(1280, 680), QSize(1024, 700), QSize(360, 800)}) {
      SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()) + (dark ? " dark" : " light"));
      OmnichannelCardToolbar* toolbar = showPanel(size.width(), size.height(), dark);
      ASSERT_NE(toolbar, nullptr);
      toolbar->findChild<QAbstractButton*>(QStringLiteral("shareButton"))->click();
      CardShareSheet* sheet = nullptr;
      ASSERT_TRUE(QTest::qWaitFor([&] { return (sheet = screen->findChild<CardShareSheet*>()) && sheet->isVisible(); }, kHangBoundMs));
      QCoreApplication::processEvents();
      saveShot(shotName("share_sheet", size.width(), size.height(), dark).c_str());
      EXPECT_TRUE(shownWhole(sheet));
      auto* title = sheet->findChild<QLabel*>(QStringLiteral("headerTitle"));
      ASSERT_NE(title, nullptr);
      EXPECT_TRUE(shownWhole(title));
      // Whole: all its words, wrapped over the lines it needs or on one line wide enough.
      const QString question = QStringLiteral("¿Qué deseas hacer con esta respuesta?");
      EXPECT_EQ(title->text(), question);
      EXPECT_TRUE(title->wordWrap() ? title->height() >= title->heightForWidth(title->width())
                                    : title->fontMetrics().horizontalAdvance(question) <= title->width());
      // Every choice can be brought into sight, and then shows whole.
      const QList<QWidget*> options = sheet->findChildren<QWidget*>(QStringLiteral("option"));
      ASSERT_FALSE(options.isEmpty());
      for (QWidget* option : options) {
        for (QWidget* holder = option->parentWidget(); holder; holder = holder->parentWidget())
          if (auto* area = qobject_cast<QScrollArea*>(holder)) area->ensureWidgetVisible(option, 0, 0);
        QCoreApplication::processEvents();
        EXPECT_TRUE(shownWhole(option)) << option->accessibleName().toStdString();
        for (const QLabel* label : option->findChildren<QLabel*>())
          EXPECT_TRUE(label->text().isEmpty() || readsWhole(label));
      }
      for (auto* overlay : screen->findChildren<IxaOverlaySheet*>()) overlay->dismiss();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      screen.reset();
    }
  }
}

// Trying a tile on the mascot's own sheet shows on the figure: the sheet leaves most of it in sight,
// and the tile of the state shown opens in sight too.
TEST_F(WindowFitTest, TheOwnSheetLeavesTheFigureInSightAndItsTileInView) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    showScreen(1280, 800);
    service().setDarkMode(dark);
    auto* mascot = find<IxaMascotWidget>("mascot");
    const auto open = [&] {
      IxaMascotActionsSheet* sheet = IxaMascotActionsSheet::openOwn(mascot);
      QWidget* panel = sheet->findChild<QWidget*>(QStringLiteral("sheetPanel"));
      // Slid in to its place.
      EXPECT_TRUE(QTest::qWaitFor([&] { return panel->geometry().bottom() == sheet->height() - 1; }, kHangBoundMs));
      QCoreApplication::processEvents();
      return sheet;
    };
    IxaMascotActionsSheet* sheet = open();
    // The last tile's state, so its tile lies at the grid's far end when the sheet opens again.
    QList<QAbstractButton*> tiles;
    for (QAbstractButton* button : sheet->findChildren<QAbstractButton*>())
      if (button->objectName().startsWith(QStringLiteral("tile_"))) tiles << button;
    ASSERT_FALSE(tiles.isEmpty());
    std::sort(tiles.begin(), tiles.end(), [&](QAbstractButton* a, QAbstractButton* b) {
      const QRect ra = inScreen(a), rb = inScreen(b);
      return ra.top() != rb.top() ? ra.top() < rb.top() : ra.left() < rb.left();
    });
    const QString last = tiles.last()->objectName();
    tiles.last()->click();
    sheet->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    sheet = open();
    saveShot(dark ? "own_sheet_1280x800_dark.png" : "own_sheet_1280x800_light.png");
    const QRect panel = inScreen(sheet->findChild<QWidget*>(QStringLiteral("sheetPanel")));
    const QRect figure = inScreen(mascot);
    EXPECT_GE(panel.top(), figure.top() + figure.height() * 2 / 3 - 1) << panel.top() << " " << figure.top();
    auto* tile = sheet->findChild<QWidget*>(last);
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->property("highlighted").toBool());
    EXPECT_TRUE(shownWhole(tile));
    sheet->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    screen.reset();
  }
}

// The pre-sale preview on the stage, on the desktop and on the narrow layout, fits the panel it is
// shown in: its banner, table, totals and buttons within the card, nothing to slide sideways.
TEST_F(WindowFitTest, TheSalePreviewFitsTheStagesPanel) {
  for (const auto& [size, dark] : {std::pair{QSize(1280, 800), false}, std::pair{QSize(420, 800), true}}) {
    SCOPED_TRACE(std::to_string(size.width()) + (dark ? " dark" : " light"));
    showScreen(size.width(), size.height());
    service().setDarkMode(dark);
    QWidget* preview = showPreview(QStringLiteral("Clientes Varios"), QStringLiteral("Servicio / Producto Comercial"));
    ASSERT_NE(preview, nullptr);
    saveShot(shotName("sale_preview", size.width(), size.height(), dark).c_str());
    EXPECT_TRUE(fitsItsPanel(preview));
    EXPECT_TRUE(shownWhole(preview->findChild<QWidget*>(QStringLiteral("previewConfirm"))));
    screen.reset();
  }
}

// From a phone to a desktop, every desktop width from the narrowest stage on, the preview of a large
// sale fits its panel: its tag, "Cambiar", the table's last column, the total and both buttons in it,
// every figure on one line and whole, every heading and label whole inside the panel, the panel's ×
// whole, and the confirm button can be scrolled to.
TEST_F(WindowFitTest, ThePreviewFitsItsPanelAtEveryWidth) {
  std::vector<int> widths;
  for (int width = 360; width < 760; width += 40) widths.push_back(width);
  for (int width = 760; width <= 1400; width += 10) widths.push_back(width);
  for (const bool dark : {false, true}) {
    showScreen(1280, 800);
    service().setDarkMode(dark);
    for (const int width : widths) {
      SCOPED_TRACE(std::to_string(width) + (dark ? " dark" : " light"));
      screen->resize(width, 800);
      QCoreApplication::processEvents();
      QWidget* preview = showPreview(QStringLiteral("Clientes Varios"), QStringLiteral("Servicio / Producto Comercial"), 1000, 1120.5);
      ASSERT_NE(preview, nullptr);
      if (width == 360 || width == 840 || width == 860 || width == 880) saveShot(shotName("sale_preview", width, 800, dark).c_str());
      EXPECT_TRUE(fitsItsPanel(preview));
      EXPECT_TRUE(figuresWhole(preview));
      EXPECT_TRUE(labelsWhole(preview));
      EXPECT_TRUE(titleEndsWith(QStringLiteral(" #141")));
      QWidget* close = nullptr;
      for (QWidget* widget : screen->findChildren<QWidget*>())
        if (widget->isVisible() && widget->accessibleName() == QStringLiteral("Cerrar") && widget->window() == screen.get()) close = widget;
      EXPECT_TRUE(shownWhole(close));
      QWidget* confirm = preview->findChild<QWidget*>(QStringLiteral("previewConfirm"));
      for (QWidget* holder = preview; holder; holder = holder->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(holder)) {
          area->ensureWidgetVisible(confirm, 0, 0);
          break;
        }
      QCoreApplication::processEvents();
      EXPECT_TRUE(shownWhole(confirm));
    }
    screen.reset();
  }
}

// The row of modes under the figure keeps its words whole on every desktop, the narrowest among
// them with the sale preview open beside it, in both themes.
TEST_F(WindowFitTest, TheModeTabsShowTheirWholeWordsAtEveryWidth) {
  for (const bool dark : {false, true}) {
    for (const bool preview : {false, true}) {
      showScreen(1400, 800);
      service().setDarkMode(dark);
      if (preview) {
        ASSERT_NE(showPreview(QStringLiteral("Clientes Varios"), QStringLiteral("Servicio / Producto Comercial")), nullptr);
      }
      std::vector<int> widths;
      for (int width = 760; width <= 1400; width += 20) widths.push_back(width);
      // Where the row starts to take the icons back.
      for (int width = 841; width < 880; width += 2) widths.push_back(width);
      for (const int width : widths) {
        SCOPED_TRACE(std::to_string(width) + (dark ? " dark" : " light") + (preview ? " with the preview" : ""));
        screen->resize(width, 800);
        QCoreApplication::processEvents();
        EXPECT_TRUE(modeTabsWhole());
        if (!preview && (width == 840 || width == 860 || width == 880)) saveShot(shotName("mode_tabs", width, 800, dark).c_str());
      }
      screen.reset();
    }
  }
}

// Whatever widths the window takes and in whatever order, the mode tabs show their whole words, with
// their icons wherever the row has room for them: what the row shows depends on its width, not on
// the widths it had before.
TEST_F(WindowFitTest, TheModeTabsFollowAnyWidthsInAnyOrder) {
  showScreen(1400, 800);
  service().setDarkMode(true);
  EXPECT_TRUE(rc::check("the tabs' words are whole, with icons where they fit", [&] {
    // Desktops of every width, often about where the row starts to take the icons back.
    const auto width = rc::gen::oneOf(rc::gen::inRange(760, 1401), rc::gen::inRange(836, 885));
    const auto widths = *rc::gen::resize(6, rc::gen::nonEmpty(rc::gen::container<std::vector<int>>(width)));
    for (const int width : widths) {
      screen->resize(width, 800);
      QCoreApplication::processEvents();
      if (const ::testing::AssertionResult whole = modeTabsWhole(); !whole) RC_FAIL(std::to_string(width) + ": " + whole.message());
    }
  }));
}

// Whatever the names and the window's width, the preview fits its panel.
TEST_F(WindowFitTest, AnyPreviewFitsItsPanelAtAnyWidth) {
  // Names of one to five words, some of them a single word wider than any panel.
  const std::vector<std::string> words{"Ana", "Distribuidora", "Norvia", "S.A.C.", "Inversiones", "y", "Ñañez",
                                       "Tubo PVC 1/2\"", "Desinfectante" + std::string(40, 'x')};
  const auto name = rc::gen::mapcat(rc::gen::inRange(1, 6), [&](int count) {
    return rc::gen::map(rc::gen::container<std::vector<std::string>>(count, rc::gen::elementOf(words)), [](const std::vector<std::string>& parts) {
      std::string joined;
      for (const std::string& part : parts) joined += (joined.empty() ? "" : " ") + part;
      return joined;
    });
  });
  showScreen(1280, 800);
  EXPECT_TRUE(rc::check("the preview fits its panel", [&] {
    const int width = *rc::gen::inRange(360, 1600);
    const QString customer = QString::fromStdString(*name);
    const QString item = QString::fromStdString(*name);
    screen->resize(width, 800);
    QCoreApplication::processEvents();
    QWidget* preview = showPreview(customer, item);
    RC_ASSERT(preview != nullptr);
    if (const ::testing::AssertionResult fits = fitsItsPanel(preview); !fits) RC_FAIL(fits.message());
  }));
}
