#pragma once
// The floating response panel: a rounded card with a soft shadow whose body scrolls inside it once
// it is taller than the panel may grow.
#include <QImage>
#include <QWidget>

class QPainter;
class QScrollArea;

class ResponsePanelView : public QWidget {
  Q_OBJECT

 public:
  // Room around the card for its shadow.
  static constexpr int kShadowMargin = 8;

  // `maxWidth` and `maxHeight` bound the card; the shadow's room comes on top of them.
  ResponsePanelView(QWidget* body, bool isDark, double maxWidth, double maxHeight, QWidget* parent = nullptr);

  QWidget* body() const { return _body; }
  int scrollOffset() const;
  // Applied once the body has its height (a rebuilt panel keeps the reader's place).
  void restoreScrollOffset(int offset);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Ground;

  // The shadow and the card, without the body.
  void paintFrame(QPainter& painter) const;

  QWidget* _body;
  Ground* _ground;
  QScrollArea* _scroll;
  bool _isDark;
  double _maxWidth;
  double _maxHeight;
  QImage _frame;
};
