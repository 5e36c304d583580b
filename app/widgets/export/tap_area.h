#pragma once
// A box that answers a tap anywhere inside it, blank space included; its children lay out as in
// any widget, so long texts are cut rather than pushed out.
#include <QWidget>
#include <functional>

class TapArea : public QWidget {
  Q_OBJECT

 public:
  explicit TapArea(std::function<void()> onTap, QWidget* parent = nullptr);

  void tap() { _onTap(); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::function<void()> _onTap;
  bool _pressed = false;
};
