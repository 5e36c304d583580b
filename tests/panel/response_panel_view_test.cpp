// The response panel asks its body's height only at the widths the body is shown at or hints: each width a
// text is asked about lays it out again, and a reply of colour emoji costs its shaping at each.
#include "widgets/panel/response_panel_view.h"

#include <QApplication>
#include <QSet>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A text-like view whose height follows its width, noting every width it is asked about.
class WidthProbe : public QWidget {
 public:
  explicit WidthProbe(QSet<int>& asked) : _asked(asked) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    _asked.insert(width);
    return 4000 / std::max(width, 1);
  }
  QSize sizeHint() const override { return {560, 8}; }

 private:
  QSet<int>& _asked;
};

}  // namespace

TEST(ResponsePanelViewTest, TheBodyIsAskedItsHeightOnlyAtTheWidthsItIsShownAtOrHints) {
  constexpr int kMaxWidth = 420;
  // The card's inner width, that width with the room the scroll bar leaves when none shows, and the
  // width of the body's own hint, which a layout asks its height at.
  const QSet<int> shownWidths{kMaxWidth - 28, kMaxWidth - 28 + 6, 560};
  QSet<int> asked;
  QWidget window;
  window.resize(1280, 800);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new WidthProbe(asked));
  auto* panel = new ResponsePanelView(body, nullptr, false, kMaxWidth, 600, 0, &window);
  window.show();
  panel->setGeometry(QRect(QPoint(800, 100), panel->sizeHint()));
  QApplication::processEvents();
  EXPECT_EQ(asked - shownWidths, QSet<int>());
}
