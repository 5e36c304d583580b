// A picker among thousands of server items: the sheet builds the rows in view, the filter narrows
// them, and a pick is told once and shown on the button.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "support/hang_bound.h"
#include "widgets/common/ixa_elided_label.h"
#include "widgets/common/lazy_rows.h"
#include "widgets/team_settings/filtered_picker.h"

namespace {

// Ids run from 1 to `count` and each label ends in its own id, so a test can tell from the label
// which id a pick must report.
QList<FilteredPicker::Choice> groups(int count) {
  QList<FilteredPicker::Choice> choices;
  for (int id = 1; id <= count; ++id) choices.append({qint64(id), QStringLiteral("Sucursal %1").arg(id)});
  return choices;
}

// Looks the list up anew at each call, so a caller asks again after changing the filter instead of
// keeping an older pointer. When the wait runs out it records a failure and returns the last find:
// null, or a list that is still hidden.
LazyRows* openedRows(QWidget& window) {
  LazyRows* rows = nullptr;
  EXPECT_TRUE(QTest::qWaitFor([&] { return (rows = window.findChild<LazyRows*>(QStringLiteral("filteredPickerRows"))) && rows->isVisible(); },
                              kHangBoundMs));
  return rows;
}

}  // namespace

TEST(FilteredPickerTest, TheFilterNarrowsTheRowsAndAPickIsToldOnceAndShown) {
  QWidget window;
  (new QVBoxLayout(&window))->addWidget(new QWidget);
  window.resize(420, 800);
  auto* picker = new FilteredPicker(groups(10000), qint64(2), QStringLiteral("Elige el grupo"), &window);
  window.layout()->addWidget(picker);
  window.show();
  QSignalSpy chosen(picker, &FilteredPicker::chosen);
  EXPECT_EQ(picker->findChild<IxaElidedLabel*>()->text(), QStringLiteral("Sucursal 2"));

  picker->click();
  LazyRows* rows = openedRows(window);
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->count(), 10000);
  EXPECT_LT(rows->builtCount(), 100);

  window.findChild<QLineEdit*>(QStringLiteral("filteredPickerFilter"))->setText(QStringLiteral("sucursal 9999"));
  rows = openedRows(window);
  ASSERT_NE(rows, nullptr);
  // The filter ignores case, as "sucursal 9999" finds "Sucursal 9999". With ids up to 10000 no
  // other label contains 9999, so exactly one row is left.
  ASSERT_EQ(rows->count(), 1);
  QApplication::processEvents();
  auto* row = qobject_cast<QPushButton*>(rows->rowAt(0));
  ASSERT_NE(row, nullptr);
  row->click();
  // An assertion that stops the test, because the next line reads the first recorded signal and
  // needs one to exist.
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen.at(0).at(0).toLongLong(), 9999);
  EXPECT_EQ(picker->selected().toLongLong(), 9999);
  EXPECT_EQ(picker->findChild<IxaElidedLabel*>()->text(), QStringLiteral("Sucursal 9999"));

  // Picking the one shown again tells nothing.
  picker->click();
  rows = openedRows(window);
  ASSERT_NE(rows, nullptr);
  window.findChild<QLineEdit*>(QStringLiteral("filteredPickerFilter"))->setText(QStringLiteral("9999"));
  rows = openedRows(window);
  QApplication::processEvents();
  qobject_cast<QPushButton*>(rows->rowAt(0))->click();
  // The spy has counted since before the first pick, so a total still at 1 means the second click
  // emitted nothing.
  EXPECT_EQ(chosen.count(), 1);
}
