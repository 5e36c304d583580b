#pragma once
// A modal surface inside a window: a dimmed scrim over the host and one panel against its bottom
// edge (a sheet), its left edge (a side menu) or in its centre (a dialog). A press on the scrim or
// Escape closes it; it follows the host's size and the panel's, and deletes itself when closed.
// The keyboard stays inside it while it is open; opened, it goes to the panel's focus proxy, when
// the panel names one.
#include <QPointer>
#include <QWidget>
#include <functional>

class SheetFocusTrap;

class IxaOverlaySheet : public QWidget {
  Q_OBJECT

 public:
  enum class Edge { bottom, left, centre };
  // The panel's size for the host's size.
  using Sizing = std::function<QSize(QSize host)>;

  IxaOverlaySheet(QWidget* host, QWidget* panel, Edge edge, Sizing sizing);

  // The most a panel against `edge` takes of a host of `host` size: a dialog in the centre keeps a
  // margin all round, a sheet keeps one above it.
  static QSize room(QSize host, Edge edge);

  QWidget* panel() const { return _panel; }
  void dismiss();

 signals:
  void dismissed();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void _place();

  QPointer<QWidget> _host;
  QWidget* _panel;
  Edge _edge;
  Sizing _sizing;
  SheetFocusTrap* _keyboard;
  bool _closing = false;
};
