#pragma once
// Fades a widget's former look into its new one: a picture of the old look lies over the widget and
// fades out, then goes away. Its timer runs only while the fade lasts, so a still screen costs
// nothing, and it repaints only the widget it covers.
#include <QPixmap>
#include <QWidget>

class IxaCrossFade : public QWidget {
  Q_OBJECT

 public:
  // Lays `before` (the target's old look, as grabbed) over `target` and fades it out over
  // `durationMs`, replacing a fade still running there. Nothing happens for an empty picture or a
  // duration of 0.
  static void start(QWidget* target, const QPixmap& before, int durationMs);
  // The fade running over `target`, if any.
  static IxaCrossFade* runningOver(const QWidget* target);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  IxaCrossFade(QWidget* target, const QPixmap& before, int durationMs);

  QPixmap _before;
  double _opacity = 1.0;
};
