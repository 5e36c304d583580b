#pragma once
// Lies over the floating window's view and paints last: whatever was just repainted below it in
// the key colour is cut away, made transparent in a translucent window, or left out of the shape
// of one that is not. Only the repainted part is read, so a small animation costs a small look.
#include <QRegion>
#include <QWidget>

class ColourKeyLayer : public QWidget {
  Q_OBJECT

 public:
  enum class Cut { transparency, shape };

  // Covers `window` and follows its size; hidden until started.
  explicit ColourKeyLayer(QWidget* window);

  // Looks at the whole window again on its next paint, cutting in the given way.
  void start(Cut cut);
  void stop();
  // What is not the key colour, in the window's logical pixels (shape cutting).
  const QRegion& shape() const { return _shape; }

 signals:
  // The shape differs from the one reported last.
  void shapeChanged(const QRegion& shape);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Cut _cut = Cut::shape;
  QRegion _shape;
};
