#pragma once
// The floating response panel: a rounded card with a soft shadow whose body scrolls inside it once
// it is taller than the panel may grow. A footer (a card's export row) stays pinned under the body.
#include <QImage>
#include <QWidget>

class QPainter;
class QScrollArea;

class ResponsePanelView : public QWidget {
  Q_OBJECT

 public:
  // Room around the card for its shadow.
  static constexpr int kShadowMargin = 8;

  // `maxWidth` and `maxHeight` bound the card; the shadow's room comes on top of them. The body
  // scrolls to `scrollOffset` once it has its height (a rebuilt panel keeps the reader's place).
  ResponsePanelView(QWidget* body, QWidget* footer, bool isDark, double maxWidth, double maxHeight, int scrollOffset = 0,
                    QWidget* parent = nullptr);

  QWidget* body() const { return _body; }
  // Where the reader left the body: it stays there while the body changes in place (a chart tap
  // lays the chart out again, which shrinks the body for a moment).
  int scrollOffset() const { return _scrollOffset; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Ground;

  // The shadow and the card, without the body.
  void paintFrame(QPainter& painter) const;

  // Sets the body's and the footer's places inside the card.
  void place();
  // The footer's height at the card's inner width; 0 without one.
  int footerHeight(int innerWidth) const;

  QWidget* _body;
  QWidget* _footer;
  Ground* _ground;
  QScrollArea* _scroll;
  bool _isDark;
  double _maxWidth;
  double _maxHeight;
  int _scrollOffset;
  QImage _frame;
};
