#pragma once
// The start-up splash: the mascot, the product's name and a spinner in the middle, the maker's
// mark along the bottom, on the brand's night blue.
#include <QWidget>

class IxaSplashView : public QWidget {
  Q_OBJECT

 public:
  explicit IxaSplashView(QWidget* parent = nullptr);

  static QColor backgroundColor() { return QColor::fromRgba(0xFF0A0F1D); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* _centre;
  QWidget* _bottom;
};
