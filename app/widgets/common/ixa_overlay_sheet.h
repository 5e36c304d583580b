#pragma once
// A modal surface inside a window: a dimmed scrim over the host and one panel against its bottom
// edge (a sheet), its left edge (a side menu) or its middle (a confirmation). A press on the scrim or Escape closes it; it
// follows the host's size and deletes itself when closed.
#include <QPointer>
#include <QWidget>
#include <functional>

class IxaOverlaySheet : public QWidget {
  Q_OBJECT

 public:
  enum class Edge { bottom, left, center };
  // The panel's size for the host's size.
  using Sizing = std::function<QSize(QSize host)>;

  IxaOverlaySheet(QWidget* host, QWidget* panel, Edge edge, Sizing sizing);

  QWidget* panel() const { return _panel; }
  void dismiss();

 signals:
  void dismissed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void _place();

  QPointer<QWidget> _host;
  QWidget* _panel;
  Edge _edge;
  Sizing _sizing;
  bool _closing = false;
};
