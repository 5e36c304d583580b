/*
 * Checks when a cached chart image is drawn again and how much of it. A small wrapper hands
 * ChartPicture a drawing callback that counts its calls and paints flat colours, so the tests can
 * tell from the counter and from single pixels what was redrawn. The image carries over from one
 * update to the next, which makes the order of the updates part of each test.
 */
#include <gtest/gtest.h>

#include "widgets/charts/chart_picture.h"

#include <QImage>
#include <QPainter>

namespace {

// A picture that paints `wash` everywhere (the look's colour unless told otherwise) and marks the
// selected column darker.
struct Painted {
  ChartPicture picture;
  int draws = 0;
  // Not part of the key passed to update, so changing it alone causes no redraw; it only reveals
  // which pixels a redraw has touched.
  QColor wash;

  bool update(QSize size, qreal ratio, QColor background, QColor look, int selected, bool partial = false) {
    const auto draw = [&](QPainter& painter) {
      ++draws;
      const QColor colour = wash.isValid() ? wash : look;
      painter.fillRect(QRectF(0, 0, size.width(), size.height()), colour);
      if (selected >= 0) painter.fillRect(QRectF(selected * 10, 0, 10, size.height()), colour.darker());
    };
    // Gives the logical rectangle of a column, 10 wide, and an empty one for no selection. Without
    // partial an empty function is passed, and a new selection redraws the whole picture.
    const auto column = [](int index) { return index < 0 ? QRectF() : QRectF(index * 10, 0, 10, 20); };
    return picture.update(size, ratio, background, pictureKey(look), draw, selected,
                          partial ? ChartPicture::SelectionArea(column) : ChartPicture::SelectionArea());
  }
  // Takes logical coordinates and scales them to device pixels: at ratio 2, (5, 5) reads pixel
  // (10, 10).
  QRgb at(int x, int y = 5) const {
    const qreal ratio = picture.image().devicePixelRatio();
    return picture.image().pixel(QPointF(x, y).toPoint() * ratio);
  }
};

TEST(ChartPicture, DrawsAgainOnlyWhenWhatItShowsChanges) {
  Painted painted;
  ASSERT_TRUE(painted.update({100, 20}, 2, Qt::white, Qt::red, 1));
  EXPECT_EQ(painted.picture.image().size(), QSize(200, 40));
  EXPECT_FALSE(painted.update({100, 20}, 2, Qt::white, Qt::red, 1));

  struct Change {
    const char* what;
    QSize size;
    qreal ratio;
    QColor background;
    QColor look;
    int selected;
  };
  // The rows build on each other: each differs from the state before it in a single field, so a
  // redraw can be put down to that field. Reordering them would break this.
  const Change changes[] = {
      {"look (data, style or theme)", {100, 20}, 2, Qt::white, Qt::blue, 1},
      {"size", {120, 20}, 2, Qt::white, Qt::blue, 1},
      {"pixel ratio", {120, 20}, 1, Qt::white, Qt::blue, 1},
      {"background", {120, 20}, 1, Qt::black, Qt::blue, 1},
      {"selection", {120, 20}, 1, Qt::black, Qt::blue, 3},
  };
  for (const Change& c : changes) {
    const int before = painted.draws;
    EXPECT_TRUE(painted.update(c.size, c.ratio, c.background, c.look, c.selected)) << c.what;
    EXPECT_EQ(painted.draws, before + 1) << c.what;
    EXPECT_EQ(painted.picture.image().size(), c.size * c.ratio) << c.what;
    // Probes the middle of the selected column and of the one two places to its right: 15 and 35
    // for index 1.
    EXPECT_EQ(painted.at(c.selected * 10 + 5), c.look.darker().rgba()) << c.what;
    EXPECT_EQ(painted.at(c.selected * 10 + 25), c.look.rgba()) << c.what;
  }
}

TEST(ChartPicture, ANewSelectionRedrawsOnlyTheOldAndTheNewArea) {
  Painted painted;
  painted.update({100, 20}, 2, Qt::transparent, Qt::red, 2, true);
  const QImage first = painted.picture.image();
  // The second drawing washes in blue: only the old and the new selected column may take it.
  painted.wash = Qt::blue;
  ASSERT_TRUE(painted.update({100, 20}, 2, Qt::transparent, Qt::red, 6, true));
  for (int x = 0; x < 100; ++x) {
    // The callback fills the full size every time, so the columns that stay red show that the
    // drawing was clipped. Column 2 is repainted in plain blue because it lost the selection, and
    // column 6 is darkened.
    const QColor expected = x >= 60 && x < 70 ? QColor(Qt::blue).darker()
                            : x >= 20 && x < 30 ? QColor(Qt::blue)
                                                : QColor(Qt::red);
    EXPECT_EQ(painted.at(x), expected.rgba()) << x;
  }
  painted.wash = QColor();
  // A new look draws everything, even with an area at hand.
  painted.update({100, 20}, 2, Qt::transparent, Qt::green, 6, true);
  // Pixel 5 lies outside both selected columns, so it turns green only if the whole picture was
  // drawn.
  EXPECT_EQ(painted.at(5), QColor(Qt::green).rgba());
  EXPECT_NE(painted.picture.image(), first);
}

}  // namespace
