// The rows of a lazy list paint once it shows, even when a render reached the list before it was
// ever shown (a paint pass sends a hidden widget's pending resize with its updates held off).
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "widgets/common/lazy_rows.h"

TEST(LazyRowsTest, RowsBuiltDuringARenderBeforeTheListShowsStillPaint) {
  const QColor fill(0x12, 0x9E, 0x5A);
  QWidget window;
  window.resize(300, 400);
  auto* column = new QVBoxLayout(&window);
  window.show();
  auto* area = new QScrollArea;
  area->setWidgetResizable(true);
  auto* content = new QWidget;
  auto* list = new QVBoxLayout(content);
  auto* rows = new LazyRows(20, 30, 4, [fill](int index, QWidget* parent) -> QWidget* {
    auto* row = new QLabel(QStringLiteral("Fila %1").arg(index), parent);
    row->setStyleSheet(QStringLiteral("background:%1;").arg(fill.name()));
    return row;
  });
  list->addWidget(rows);
  area->setWidget(content);
  // Placed under the shown window, which paints before the list's own showing comes round.
  column->addWidget(area);
  column->activate();
  window.grab();
  QApplication::processEvents();
  ASSERT_GT(rows->builtCount(), 0);
  QWidget* first = rows->rowAt(0);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->updatesEnabled());
  EXPECT_EQ(window.grab().toImage().pixelColor(first->mapTo(&window, QPoint(first->width() - 3, first->height() / 2))), fill);
}
