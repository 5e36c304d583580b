// A sheet closed over a page built again behind it: the keyboard goes back to the control that had
// it, to the control the rebuild put in its place, or to the page's first control; never nowhere.
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include "support/hang_bound.h"
#include "support/key_press.h"
#include "widgets/common/ixa_overlay_sheet.h"

namespace {

constexpr int kSections = 3;
constexpr int kControls = 3;

// A section built again: its controls come back under their names or under none (the rebuild put
// something else there), the old ones deleted at once or hidden to be deleted later.
struct Rebuild {
  int section;
  bool named;
  bool later;
};
struct Step {
  bool rebuild;
  Rebuild how;
  KeyPress key;
};
void showValue(const Step& step, std::ostream& os) {
  if (!step.rebuild) return showValue(step.key, os);
  os << "section " << step.how.section << " built again" << (step.how.named ? "" : " without names")
     << (step.how.later ? ", the old one deleted later" : "");
}

// A window whose page is a column of sections of controls, each section built again on its own.
class RebuildingPage {
 public:
  RebuildingPage() : _page(new QWidget(&_window)), _column(new QVBoxLayout(_page)) {
    _window.resize(600, 500);
    _page->setGeometry(_window.rect());
    for (int section = 0; section < kSections; ++section) {
      _sections.append(nullptr);
      build({section, true, false});
    }
    _window.show();
    _window.activateWindow();
  }
  ~RebuildingPage() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  QWidget* window() { return &_window; }
  QWidget* page() const { return _page; }
  QWidget* control(int section, int index) const { return _sections[section]->findChildren<QWidget*>()[index]; }

  void build(const Rebuild& how) {
    auto* section = new QWidget;
    auto* row = new QHBoxLayout(section);
    for (int index = 0; index < kControls; ++index) {
      QWidget* control = index % 2 ? static_cast<QWidget*>(new QPushButton(QStringLiteral("Botón"), section)) : new QLineEdit(section);
      if (how.named) control->setObjectName(QStringLiteral("control_%1_%2").arg(how.section).arg(index));
      row->addWidget(control);
    }
    if (QWidget* old = _sections[how.section]) {
      delete _column->replaceWidget(old, section);
      if (how.later) {
        old->hide();
        old->deleteLater();
      } else {
        delete old;
      }
    } else {
      _column->addWidget(section);
    }
    _sections[how.section] = section;
    section->show();
  }

  // The shown control of that name, when there is one.
  QWidget* namesake(const QString& name) const {
    if (name.isEmpty()) return nullptr;
    for (QWidget* widget : _page->findChildren<QWidget*>(name))
      if (widget->isVisible()) return widget;
    return nullptr;
  }

 private:
  QWidget _window;
  QWidget* _page;
  QVBoxLayout* _column;
  QList<QPointer<QWidget>> _sections;
};

}  // namespace

RC_GTEST_PROP(SheetFocusReturn, TheKeyboardGoesBackToTheControlOrWhatTookItsPlace, ()) {
  RebuildingPage page;
  RC_ASSERT(QTest::qWaitForWindowActive(page.window(), kHangBoundMs));
  QPointer<QWidget> before = page.control(*rc::gen::inRange(0, kSections), *rc::gen::inRange(0, kControls));
  const QString name = before->objectName();
  before->setFocus();
  RC_ASSERT(QApplication::focusWidget() == before);

  auto* panel = new QWidget;
  auto* buttons = new QVBoxLayout(panel);
  buttons->addWidget(new QPushButton(QStringLiteral("Aceptar")));
  buttons->addWidget(new QLineEdit);
  new IxaOverlaySheet(page.window(), panel, IxaOverlaySheet::Edge::centre, [](QSize) { return QSize(300, 200); });
  RC_ASSERT(panel->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == panel->parentWidget());

  const auto steps = *rc::gen::container<std::vector<Step>>(rc::gen::build<Step>(
      rc::gen::set(&Step::rebuild, rc::gen::arbitrary<bool>()),
      rc::gen::set(&Step::how, rc::gen::build<Rebuild>(rc::gen::set(&Rebuild::section, rc::gen::inRange(0, kSections)),
                                                         rc::gen::set(&Rebuild::named, rc::gen::arbitrary<bool>()),
                                                         rc::gen::set(&Rebuild::later, rc::gen::arbitrary<bool>()))),
      rc::gen::set(&Step::key, keyPresses({Key::tab, Key::backtab, Key::letter}))));
  for (const Step& step : steps) {
    if (step.rebuild)
      page.build(step.how);
    else
      pressKey(step.key, page.window());
    RC_ASSERT(!page.page()->isEnabled());
  }
  pressKey({Key::escape, 'a'}, page.window());
  QApplication::processEvents();

  RC_ASSERT(page.page()->isEnabled());
  QWidget* focus = QApplication::focusWidget();
  RC_ASSERT(focus != nullptr);
  if (before && before->isVisible()) {
    RC_ASSERT(focus == before.data());
  } else if (QWidget* successor = page.namesake(name)) {
    RC_ASSERT(focus == successor);
  } else {
    RC_ASSERT(page.page()->isAncestorOf(focus));
    RC_ASSERT(focus->isVisible());
  }
}
