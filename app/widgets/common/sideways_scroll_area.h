#pragma once
// A one-line row that scrolls sideways without a scroll bar, reachable with a plain mouse: a wheel
// turned up or down moves it left or right, a press dragged across it pulls it along, and an edge
// past which more of the row lies shows a chevron (over a fade into the colour behind the row when
// one is given) whose click turns most of a view's width.
#include <QColor>
#include <QPointer>
#include <QScrollArea>
#include <optional>

class SidewaysScrollArea : public QScrollArea {
  Q_OBJECT

 public:
  // Holds `content` (may be set later with setWidget): no bars, no frame, see-through.
  explicit SidewaysScrollArea(QWidget* content = nullptr, QWidget* parent = nullptr);

  // The colour the row stands on; the edges fade into it. Without one only the chevrons show.
  void setEdgeColour(const QColor& colour);

  // Part of the row lies past that edge.
  bool moreBefore() const;
  bool moreAfter() const;
  // The chevron of one edge, for tests and screenshots; hidden while nothing lies past it.
  QWidget* edgeHint(Qt::Edge edge) const;
  // Keeps `item`, a widget of the row (the one selected), whole in sight and clear of the chevrons
  // whenever the row takes a new width.
  void keepInSight(QWidget* item);

 protected:
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void watch(QObject* object);
  void placeHints();
  void turnBy(int pixels);
  void bringInSight();

  QWidget* _before;
  QWidget* _after;
  // A left press on the row, until it is released: where it began and the row's offset then.
  struct Press {
    int globalX;
    int startValue;
    bool dragging = false;
  };
  std::optional<Press> _press;
  QPointer<QWidget> _inSight;
};
