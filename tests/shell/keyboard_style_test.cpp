// What the application's style does for the keyboard on every control: where Tab puts the keys a
// ring shows, in the page's accent over an edge of the page's colour, whatever the control paints
// itself and in either theme; Enter presses the button that holds the keys, as Space does, while in
// a text field it keeps the field's or the dialog's meaning.
#include "support/hang_bound.h"
#include "theme/ixa_theme.h"
#include "widgets/common/ixa_overlay_sheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

namespace {

// A button that paints itself edge to edge and never asks the style for anything.
class PaintedButton : public QAbstractButton {
 public:
  explicit PaintedButton(QColor fill) : _fill(std::move(fill)) { setFocusPolicy(Qt::TabFocus); }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), _fill); }

 private:
  QColor _fill;
};

// Each kind of control the screens use, at a size where the ring's straight sides are plain.
std::vector<std::pair<const char*, QWidget*>> everyKindOfControl(const IxaTheme& theme) {
  auto* send = new QPushButton(QStringLiteral("➤"));
  send->setStyleSheet(QStringLiteral("QPushButton{color:white; background:#2A9D5C; border:none; border-radius:20px;}"));
  auto* plain = new QPushButton(QStringLiteral("Aceptar"));
  auto* tool = new QToolButton;
  tool->setText(QStringLiteral("⋮"));
  auto* field = new QLineEdit;
  field->setStyleSheet(QStringLiteral("QLineEdit{border:1px solid #888; border-radius:20px;}"));
  auto* check = new QCheckBox(QStringLiteral("Enviar por correo"));
  auto* notes = new QPlainTextEdit;
  notes->setFrameShape(QFrame::NoFrame);
  notes->setTabChangesFocus(true);
  return {{"green send button", send},        {"push button", plain}, {"tool button", tool},
          {"text field", field},              {"tick box", check},    {"notes", notes},
          {"painted tile", new PaintedButton(theme.primary)}};
}

QColor at(const QImage& shot, QWidget* window, QWidget* control, QPoint point) {
  return shot.pixelColor(control->mapTo(window, point) * shot.devicePixelRatio());
}

}  // namespace

TEST(KeyboardStyleTest, TabShowsARingInThePagesTwoColoursOnEveryControlInBothThemes) {
  for (const auto& [theme, onSheet] : {std::pair{IxaTheme::lightTheme(), false}, {IxaTheme::darkTheme(), false},
                                       {IxaTheme::lightTheme(), true}, {IxaTheme::darkTheme(), true}}) {
    const std::string themeName = std::string(theme.brightness == IxaTheme::Brightness::dark ? "dark" : "light") +
                                  (onSheet ? " on a sheet" : " on the page");
    // The application's page inside the host's plain window, which keeps Qt's own colours. A sheet
    // or the team screen lies over the page as the page's sibling, with colours of its own making.
    QWidget window;
    auto* page = new QWidget(&window);
    page->setPalette(theme.palette());
    page->setAutoFillBackground(true);
    (new QHBoxLayout(&window))->addWidget(page);
    window.layout()->setContentsMargins(0, 0, 0, 0);
    QWidget* holder = page;
    if (onSheet) {
      holder = new QWidget(&window);
      holder->setObjectName(QStringLiteral("sheet"));
      holder->setAttribute(Qt::WA_StyledBackground);
      holder->setStyleSheet(QStringLiteral("QWidget#sheet{background:%1;}").arg(theme.surface.name()));
    }
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    const auto controls = everyKindOfControl(theme);
    for (const auto& [name, control] : controls) {
      control->setFixedSize(120, 44);
      row->addWidget(control);
    }
    page->setMinimumSize(holder->sizeHint());
    window.show();
    if (onSheet) {
      holder->setGeometry(window.rect());
      holder->show();
      holder->raise();
    }
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, kHangBoundMs));
    // The window gave its first control the keys as it opened.
    controls.front().second->clearFocus();
    const QImage unfocused = window.grab().toImage();
    controls.front().second->setFocus(Qt::TabFocusReason);
    for (std::size_t i = 0; i < controls.size(); ++i) {
      const auto& [name, control] = controls[i];
      SCOPED_TRACE(themeName + " " + name);
      if (i > 0) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      ASSERT_EQ(QApplication::focusWidget(), control);
      const QImage shot = window.grab().toImage();
      // The middle of each side: two pixels of accent outside, two of the page's colour inside.
      const int w = control->width();
      const int h = control->height();
      for (const auto& [outer, inward] : {std::pair{QPoint(w / 2, 0), QPoint(0, 1)}, {QPoint(w / 2, h - 1), QPoint(0, -1)},
                                          {QPoint(0, h / 2), QPoint(1, 0)}, {QPoint(w - 1, h / 2), QPoint(-1, 0)}}) {
        for (int depth = 0; depth < 4; ++depth) {
          const QColor wanted = depth < 2 ? theme.primary : theme.screenBackground;
          EXPECT_EQ(at(shot, &window, control, outer + inward * depth).name().toStdString(), wanted.name().toStdString())
              << "side at " << outer.x() << "," << outer.y() << " depth " << depth;
        }
      }
    }
    // A press puts the keys somewhere without a ring, and the control the ring left looks as it did.
    QTest::mouseClick(controls[3].second, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), controls[3].second);
    const QImage pressed = window.grab().toImage();
    for (const auto& [name, control] : controls) {
      SCOPED_TRACE(themeName + " " + name + " after a press");
      EXPECT_EQ(at(pressed, &window, control, QPoint(control->width() / 2, 0)),
                at(unfocused, &window, control, QPoint(control->width() / 2, 0)));
    }
  }
}

namespace {

// A dialog as the sheets build them: a text field, a default button, other buttons, a tick box.
struct CountingDialog {
  QDialog dialog;
  std::vector<QWidget*> stops;
  std::map<QWidget*, int> clicks;
  QPushButton* confirm = nullptr;

  CountingDialog() {
    auto* row = new QHBoxLayout(&dialog);
    auto* field = new QLineEdit;
    confirm = new QPushButton(QStringLiteral("Confirmar"));
    confirm->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"));
    auto* tool = new QToolButton;
    tool->setText(QStringLiteral("⋮"));
    auto* painted = new PaintedButton(Qt::green);
    auto* check = new QCheckBox(QStringLiteral("Enviar"));
    for (QWidget* stop : std::initializer_list<QWidget*>{field, confirm, cancel, tool, painted, check}) {
      row->addWidget(stop);
      stops.push_back(stop);
      stop->setFocusPolicy(Qt::StrongFocus);
      if (auto* button = qobject_cast<QAbstractButton*>(stop))
        QObject::connect(button, &QAbstractButton::clicked, [this, stop] { ++clicks[stop]; });
    }
  }
};

enum class Press { tab, backtab, enter, keypadEnter, space };

void showValue(Press press, std::ostream& os) {
  static const char* const kNames[] = {"Tab", "Backtab", "Enter", "keypad Enter", "Space"};
  os << kNames[int(press)];
}

}  // namespace

// Over any walk of Tab, Backtab, Enter and Space through a dialog: Enter presses the button that
// holds the keys, exactly once, as Space does; from the text field or the tick box it presses the
// dialog's default button and toggles nothing.
RC_GTEST_PROP(KeyboardStyleTest, EnterPressesTheFocusedButtonOnceAndOtherwiseTheDefault, ()) {
  const auto presses = *rc::gen::container<std::vector<Press>>(
      rc::gen::element(Press::tab, Press::backtab, Press::enter, Press::keypadEnter, Press::space));
  CountingDialog d;
  d.dialog.show();
  QApplication::setActiveWindow(&d.dialog);
  RC_ASSERT(QTest::qWaitForWindowActive(&d.dialog, kHangBoundMs));
  d.stops.front()->setFocus(Qt::OtherFocusReason);
  std::map<QWidget*, int> expected;
  for (const Press press : presses) {
    QWidget* focus = QApplication::focusWidget();
    RC_ASSERT(focus != nullptr);
    const bool onButton = qobject_cast<QAbstractButton*>(focus) && !qobject_cast<QCheckBox*>(focus);
    switch (press) {
      case Press::tab: QTest::keyClick(focus, Qt::Key_Tab); break;
      case Press::backtab: QTest::keyClick(focus, Qt::Key_Backtab, Qt::ShiftModifier); break;
      case Press::enter:
      case Press::keypadEnter:
        ++expected[onButton ? focus : d.confirm];
        QTest::keyClick(focus, press == Press::enter ? Qt::Key_Return : Qt::Key_Enter,
                        press == Press::enter ? Qt::NoModifier : Qt::KeypadModifier);
        break;
      case Press::space:
        if (qobject_cast<QAbstractButton*>(focus)) ++expected[focus];
        QTest::keyClick(focus, Qt::Key_Space);
        break;
    }
    // The dialog stays open: only its own buttons were wired, none closes it.
    RC_ASSERT(d.dialog.isVisible());
    for (QWidget* stop : d.stops) RC_ASSERT(d.clicks[stop] == expected[stop]);
  }
}

// A button whose press hides, disables or rebuilds it leaves the keys on a control the user never
// chose (Qt hands them on, or the rebuilt page gives them to its first control); a second Enter
// meant for the first presses nothing there, until the user moves the keys to it. A sheet the press
// opens over a page made inert takes the keys for its own buttons, and Enter presses them.
TEST(KeyboardStyleTest, ASecondEnterAfterItsButtonWentAwayPressesNothingItWasNotMeantFor) {
  struct Going {
    const char* how;
    // What the press does after its work; returns a control it makes for the keys, if any.
    std::function<QPushButton*(QPushButton* pressed, QPushButton* next)> after;
    bool nextTakesEnter;
  };
  // The button goes with what held it, and the program puts the keys on the next control.
  const auto goneThenKeysTo = [](Qt::FocusReason reason) {
    return [reason](QPushButton* pressed, QPushButton* next) -> QPushButton* {
      QTimer::singleShot(0, next, [pressed, next, reason] {
        delete pressed;
        next->setFocus(reason);
      });
      return nullptr;
    };
  };
  const Going goings[] = {
      {"hidden", [](QPushButton* pressed, QPushButton*) { pressed->hide(); return nullptr; }, false},
      {"disabled", [](QPushButton* pressed, QPushButton*) { pressed->setEnabled(false); return nullptr; }, false},
      {"rebuilt", goneThenKeysTo(Qt::OtherFocusReason), false},
      {"closing its sheet, which hands the keys back", goneThenKeysTo(Qt::ShortcutFocusReason), false},
      {"opening a sheet",
       [](QPushButton* pressed, QPushButton*) {
         pressed->setEnabled(false);
         auto* sheetButton = new QPushButton(QStringLiteral("Elegir"), pressed->window());
         sheetButton->setFocusPolicy(Qt::StrongFocus);
         sheetButton->show();
         sheetButton->setFocus(Qt::OtherFocusReason);
         return sheetButton;
       },
       true},
  };
  for (const Going& going : goings) {
    SCOPED_TRACE(going.how);
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    row->addWidget(new QLineEdit);
    auto* confirm = new QPushButton(QStringLiteral("Confirmar y emitir"));
    auto* react = new QPushButton(QStringLiteral("Reaccionar"));
    int confirmed = 0;
    std::map<QString, int> clicks;
    QObject::connect(confirm, &QPushButton::clicked, [&] {
      ++confirmed;
      if (QPushButton* next = going.after(confirm, react))
        QObject::connect(next, &QPushButton::clicked, [&clicks, next] { ++clicks[next->text()]; });
    });
    QObject::connect(react, &QPushButton::clicked, [&] { ++clicks[react->text()]; });
    for (QPushButton* button : {confirm, react}) {
      button->setFocusPolicy(Qt::StrongFocus);
      row->addWidget(button);
    }
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, kHangBoundMs));
    confirm->setFocus(Qt::TabFocusReason);
    QTest::keyClick(confirm, Qt::Key_Return);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* next = qobject_cast<QPushButton*>(QApplication::focusWidget());
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next, confirm);
    QTest::keyClick(next, Qt::Key_Return);
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(clicks[next->text()], going.nextTakesEnter ? 1 : 0) << next->text().toStdString();
    if (going.nextTakesEnter) continue;
    // Moved there by the user, the keys press it.
    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), next);
    QTest::keyClick(next, Qt::Key_Return);
    EXPECT_EQ(clicks[next->text()], 1);
  }
}

namespace {

// What the user does while a sheet is open, and how it closes: by a key, by a press, or by itself
// (an answer that arrives).
enum class InSheet { tab, backtab, letter, pressField };
enum class Closing { escape, enterOnButton, pressButton, pressBackdrop, byItself };

void showValue(InSheet act, std::ostream& os) {
  static const char* const kNames[] = {"Tab", "Backtab", "a letter", "a press on the field"};
  os << kNames[int(act)];
}
void showValue(Closing closing, std::ostream& os) {
  static const char* const kNames[] = {"Escape", "Enter on Cerrar", "a press on Cerrar", "a press on the backdrop", "itself"};
  os << kNames[int(closing)];
}

struct SheetRound {
  bool openedByKeys;
  std::vector<InSheet> inside;
  Closing closing;
};

void showValue(const SheetRound& round, std::ostream& os) {
  os << (round.openedByKeys ? "opened by Enter, " : "opened by a press, ");
  for (const InSheet act : round.inside) showValue(act, os), os << ", ";
  os << "closed by ";
  showValue(round.closing, os);
}

// Whether the ring lies on `control`: accent on its edge, the page's colour inside it.
bool ringShows(QWidget* window, QWidget* control, const IxaTheme& theme) {
  const QImage shot = window->grab().toImage();
  const QPoint top(control->width() / 2, 0);
  return at(shot, window, control, top) == theme.primary && at(shot, window, control, top + QPoint(0, 2)) == theme.screenBackground;
}

}  // namespace

// Over any rounds of a sheet opened from the page, used and closed: the keys go back to the control
// that held them, with a ring exactly when the user's last press in the open sheet was a key, and a
// field keeps its text and caret.
RC_GTEST_PROP(KeyboardStyleTest, ASheetClosedFromTheKeyboardShowsWhereTheKeysWentBack, ()) {
  const auto rounds = *rc::gen::container<std::vector<SheetRound>>(rc::gen::build<SheetRound>(
      rc::gen::set(&SheetRound::openedByKeys),
      rc::gen::set(&SheetRound::inside, rc::gen::container<std::vector<InSheet>>(rc::gen::element(
                                            InSheet::tab, InSheet::backtab, InSheet::letter, InSheet::pressField))),
      rc::gen::set(&SheetRound::closing, rc::gen::element(Closing::escape, Closing::enterOnButton, Closing::pressButton,
                                                          Closing::pressBackdrop, Closing::byItself))));
  const IxaTheme theme = IxaTheme::lightTheme();
  QWidget window;
  window.setPalette(theme.palette());
  window.setAutoFillBackground(true);
  window.resize(420, 320);
  auto* row = new QHBoxLayout(&window);
  auto* field = new QLineEdit(QStringLiteral("hola"));
  auto* opener = new QPushButton(QStringLiteral("Abrir"));
  row->addWidget(field);
  row->addWidget(opener);
  row->setAlignment(Qt::AlignTop);
  QPointer<IxaOverlaySheet> sheet;
  QLineEdit* sheetField = nullptr;
  QPushButton* close = nullptr;
  QObject::connect(opener, &QPushButton::clicked, [&] {
    auto* panel = new QWidget;
    auto* column = new QHBoxLayout(panel);
    sheetField = new QLineEdit;
    close = new QPushButton(QStringLiteral("Cerrar"));
    column->addWidget(sheetField);
    column->addWidget(close);
    sheet = new IxaOverlaySheet(&window, panel, IxaOverlaySheet::Edge::bottom, [](QSize host) { return QSize(host.width(), 80); });
    QObject::connect(close, &QPushButton::clicked, sheet, &IxaOverlaySheet::dismiss);
  });
  window.show();
  QApplication::setActiveWindow(&window);
  RC_ASSERT(QTest::qWaitForWindowActive(&window, kHangBoundMs));
  for (const SheetRound& round : rounds) {
    field->setFocus(Qt::MouseFocusReason);
    field->setCursorPosition(2);
    QWidget* holder = field;
    if (round.openedByKeys) {
      QTest::keyClick(field, Qt::Key_Tab);
      RC_ASSERT(QApplication::focusWidget() == opener);
      holder = opener;
      QTest::keyClick(opener, Qt::Key_Return);
    } else {
      QTest::mouseClick(opener, Qt::LeftButton);
    }
    RC_ASSERT(sheet && sheet->isVisible());
    // A sheet that closes by itself before the user pressed anything in it moves the keys as the program.
    bool byKeys = false;
    for (const InSheet act : round.inside) {
      QWidget* focus = QApplication::focusWidget();
      switch (act) {
        case InSheet::tab: QTest::keyClick(focus, Qt::Key_Tab); break;
        case InSheet::backtab: QTest::keyClick(focus, Qt::Key_Backtab, Qt::ShiftModifier); break;
        case InSheet::letter: QTest::keyClick(focus, 'x'); break;
        case InSheet::pressField: QTest::mouseClick(sheetField, Qt::LeftButton); break;
      }
      byKeys = act != InSheet::pressField;
    }
    switch (round.closing) {
      case Closing::escape: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); break;
      case Closing::enterOnButton:
        for (int i = 0; i < 3 && QApplication::focusWidget() != close; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        RC_ASSERT(QApplication::focusWidget() == close);
        QTest::keyClick(close, Qt::Key_Return);
        break;
      case Closing::pressButton: QTest::mouseClick(close, Qt::LeftButton); break;
      case Closing::pressBackdrop: QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(5, 5)); break;
      case Closing::byItself: sheet->dismiss(); break;
    }
    if (round.closing != Closing::byItself)
      byKeys = round.closing == Closing::escape || round.closing == Closing::enterOnButton;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RC_ASSERT(!sheet);
    RC_ASSERT(QApplication::focusWidget() == holder);
    RC_ASSERT(ringShows(&window, holder, theme) == byKeys);
    RC_ASSERT(field->text() == QStringLiteral("hola"));
    RC_ASSERT(field->cursorPosition() == 2);
    RC_ASSERT(!field->hasSelectedText());
  }
}
