#include "widgets/common/widget_backdrop.h"
#include "support/held_pool.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// Shows a kept opaque frame as the animated views do.
class FrameView : public QWidget {
 public:
  explicit FrameView(QImage frame) : _frame(std::move(frame)) { setFixedSize(_frame.deviceIndependentSize().toSize()); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paintDevicePixels(painter, _frame, true);
  }

 private:
  QImage _frame;
};

QImage pattern(QSize logical, double ratio) {
  QImage frame((QSizeF(logical) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x) frame.setPixel(x, y, qRgb(x * 7 % 256, y * 5 % 256, (x + y) % 256));
  frame.setDevicePixelRatio(ratio);
  return frame;
}

// A repaint of parts of the view (several rectangles, or one) leaves exactly the frame's pixels
// there, and nothing elsewhere, whatever the picture's format and pixel ratio.
TEST(DevicePixelsTest, APartialRepaintCopiesTheFramesPixelsIntoItsRectanglesOnly) {
  // Starting at the view's corner: a picture of a region puts the region's corner at the offset.
  const QRegion several = QRegion(0, 0, 10, 6) + QRegion(15, 1, 4, 20) + QRegion(3, 22, 27, 2);
  for (const QRegion& parts : {several, QRegion(0, 0, 25, 17)}) {
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
      for (const double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(testing::Message() << "format " << format << ", ratio " << ratio << ", " << parts.rectCount()
                                        << " rectangles");
        const QImage frame = pattern(QSize(30, 24), ratio);
        FrameView view(frame);
        QImage target((QSizeF(40, 30) * ratio).toSize(), format);
        target.setDevicePixelRatio(ratio);
        target.fill(Qt::blue);
        const QPoint at(5, 4);
        view.render(&target, at, parts, QWidget::RenderFlags());

        int differing = 0;
        for (int y = 0; y < target.height(); ++y) {
          for (int x = 0; x < target.width(); ++x) {
            const QPoint logical(int(x / ratio), int(y / ratio));
            const bool inside = parts.contains(logical - at);
            const QRgb expected = inside ? frame.pixel(x - int(at.x() * ratio), y - int(at.y() * ratio)) : qRgb(0, 0, 255);
            differing += target.pixel(x, y) != expected;
          }
        }
        EXPECT_EQ(differing, 0);
      }
    }
  }
}

// A frame repainted whole, or in one rectangle, into an opaque window of another format (an image
// with alpha into a window without) is copied on the painting thread: none of it waits for Qt's
// shared pool, to which the raster engine hands a blend of many rows.
TEST(DevicePixelsTest, ARepaintOfAWholeFrameWaitsForNoOtherThread) {
  const QImage frame = pattern(QSize(300, 320), 1);
  FrameView view(frame);
  QImage target(frame.size(), QImage::Format_RGB32);
  HeldPool pool;
  std::mutex mutex;
  std::condition_variable changed;
  bool painted = false, timedOut = false;
  // Only a hang is caught: the pool is let go after far longer than a copy takes.
  std::thread watch([&] {
    std::unique_lock lock(mutex);
    timedOut = !changed.wait_for(lock, std::chrono::seconds(20), [&] { return painted; });
    lock.unlock();
    pool.release();
  });
  view.render(&target);
  view.render(&target, QPoint(), QRegion(0, 0, 300, 250));
  {
    const std::lock_guard lock(mutex);
    painted = true;
  }
  changed.notify_all();
  watch.join();
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(target.convertToFormat(QImage::Format_ARGB32_Premultiplied), frame);
}

// The floating overlay under a compositor: a translucent window whose page paints every pixel
// behind the figure (the key colour) still makes the figure's frames opaque; one that does not,
// leaves them see-through.
TEST(WidgetBackdropTest, BehindAFigureInATranslucentWindowOpaqueWhereThePageCoversEveryPixel) {
  for (const bool pageFills : {true, false}) {
    SCOPED_TRACE(pageFills ? "page fills" : "page paints nothing");
    QWidget window;
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.resize(120, 100);
    auto* page = new QWidget(&window);
    page->setGeometry(window.rect());
    page->setAutoFillBackground(pageFills);
    page->setPalette(QPalette(QColor::fromRgb(0x010302)));
    auto* figure = new QWidget(page);
    figure->setGeometry(20, 10, 60, 50);
    WidgetBackdrop backdrop;
    const QImage& behind = backdrop.image(figure);
    EXPECT_EQ(backdrop.opaque(), pageFills);
    EXPECT_EQ(behind.pixel(5, 5), pageFills ? qRgb(1, 3, 2) : 0u);
  }
}

}  // namespace
