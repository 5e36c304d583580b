// A field filled with a value longer than it can show (a name or e-mail a reply brought) shows its
// start and a "…", and the command sends the whole value until the user changes what is shown.
#include "widgets/panel/operation_views.h"

#include "forms_test_support.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using FormsTest::Area;

// Each value is a little over 200,000 characters, a hundred times what a field may show here, so a
// shortened value cannot pass for the whole one.
const QString kProduct = QStringLiteral("Polo ") + QString(200000, QLatin1Char('w'));
const QString kCustomer = QStringLiteral("Ana ") + QString(200000, QLatin1Char('n'));
const QString kEmail = QString(200000, QLatin1Char('e')) + QStringLiteral("@correo.pe");

// What a field shows of its value is a box's worth, never the whole of it.
constexpr qsizetype kMostShown = 2000;

// The form owns its widgets; `product` only points into it and lives no longer than `form` does.
struct Filled {
  std::unique_ptr<QWidget> form;
  QLineEdit* product = nullptr;
};

// The state is filled before the section is built, because the fields take their first text from
// it. `product` stays null when the field is not found, so a caller has to check it.
Filled voucherOver(Area& area) {
  area.state.productCtrl = kProduct;
  area.state.priceCtrl = QStringLiteral("35.00");
  area.state.customer.label = kCustomer;
  area.state.customer.email = kEmail;
  Filled filled{std::unique_ptr<QWidget>(OperationViews::interactiveVoucherBuilderSection({}, area.context())), nullptr};
  filled.product = filled.form->findChild<QLineEdit*>(QStringLiteral("voucherProduct"));
  return filled;
}

// Clearing first makes the text returned the one this click sent. It is empty when the click sent
// nothing.
QString previewSent(Area& area, QWidget* form) {
  area.sent.clear();
  form->findChild<QAbstractButton*>(QStringLiteral("voucherPreview"))->click();
  return area.sent.value(0);
}

TEST(LongFieldValueTest, AFieldShowsTheStartOfItsValueWithAMarkAndTheCommandSendsItWhole) {
  Area area;
  Filled filled = voucherOver(area);
  // The name serves twice: it finds the field, and with "More" added it finds the label holding
  // the mark, as "voucherProductMore".
  for (const auto& [name, whole] : {std::pair{"voucherProduct", kProduct}, std::pair{"voucherCustomer", kCustomer}, std::pair{"voucherEmail", kEmail}}) {
    SCOPED_TRACE(name);
    const auto* field = filled.form->findChild<QLineEdit*>(QLatin1String(name));
    ASSERT_NE(field, nullptr);
    EXPECT_LT(field->text().size(), kMostShown);
    EXPECT_TRUE(whole.startsWith(field->text()));
    // The tooltip may run longer than the field, up to 8000 characters here, but it is cut too and
    // ends in "…".
    EXPECT_LT(field->toolTip().size(), 4 * kMostShown);
    EXPECT_TRUE(field->toolTip().endsWith(QChar(0x2026)));
    const auto* mark = filled.form->findChild<QLabel*>(QLatin1String(name) + QStringLiteral("More"));
    ASSERT_NE(mark, nullptr);
    EXPECT_FALSE(mark->isHidden());
  }
  const QString sent = previewSent(area, filled.form.get());
  EXPECT_TRUE(sent.contains(kProduct));
  EXPECT_TRUE(sent.contains(kCustomer));
  EXPECT_TRUE(sent.contains(kEmail));
}

// One edit of the shortened product field, and what the state, the mark and the command must hold
// afterwards.
struct EditCase {
  const char* name;
  std::function<void(QLineEdit*)> edit;
  // The value the field holds after the edit, from the start it showed.
  std::function<QString(const QString& start)> value;
  // It stands for the tooltip as well: mark and tooltip go together once the shown text has become
  // the value.
  bool markShown;
};

TEST(LongFieldValueTest, OnlyAnEditOfWhatTheFieldShowsReplacesTheWholeValue) {
  const std::vector<EditCase> cases = {
      {"typed and undone", [](QLineEdit* field) {
         // The cursor goes to the end without selecting, so the key adds to the shown start.
         // Taking it back leaves the text as first shown, and the whole value counts again.
         field->end(false);
         QTest::keyClick(field, Qt::Key_X);
         QTest::keyClick(field, Qt::Key_Backspace);
       },
       [](const QString&) { return kProduct; }, true},
      {"typed at the end", [](QLineEdit* field) {
         field->end(false);
         QTest::keyClicks(field, QStringLiteral("xl"));
       },
       [](const QString& start) { return start + QStringLiteral("xl"); }, false},
      {"all replaced", [](QLineEdit* field) {
         // With everything selected the first key replaces the shown start, and nothing of the
         // long value may come back.
         field->selectAll();
         QTest::keyClicks(field, QStringLiteral("Gorra"));
       },
       [](const QString&) { return QStringLiteral("Gorra"); }, false},
  };
  for (const EditCase& edit : cases) {
    SCOPED_TRACE(edit.name);
    // A new area for each case keeps one edit out of the next.
    Area area;
    Filled filled = voucherOver(area);
    ASSERT_NE(filled.product, nullptr);
    // Read before the edit, since the expected value is built from it: "typed at the end" expects
    // this start plus "xl".
    const QString start = filled.product->text();
    edit.edit(filled.product);
    EXPECT_EQ(area.state.productCtrl, edit.value(start));
    const auto* mark = filled.form->findChild<QLabel*>(QStringLiteral("voucherProductMore"));
    // A missing label and a hidden one both count as no mark.
    EXPECT_EQ(mark && !mark->isHidden(), edit.markShown);
    EXPECT_EQ(filled.product->toolTip().isEmpty(), !edit.markShown);
    EXPECT_TRUE(previewSent(area, filled.form.get()).contains(edit.value(start)));
  }
}

}  // namespace
