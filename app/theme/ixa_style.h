#pragma once
// The application's one style on every system, so the theme's palette is what the user sees. Its
// buttons, and the scrolled rows and lists that hold controls, take the keyboard from Tab but not
// from a press: a press on a button (one that opens a sheet, sends, or picks a chip) leaves the
// typing where it was. Set on the application, it shows where Tab put the keys and lets Enter
// press a button as Space does.
#include <QProxyStyle>

class IxaStyle : public QProxyStyle {
 public:
  IxaStyle();

  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  using QProxyStyle::polish;
  using QProxyStyle::unpolish;
  void polish(QWidget* widget) override;
  void polish(QApplication* app) override;
  void unpolish(QApplication* app) override;

 private:
  QObject* _focusRing;
  QObject* _enterKey;
};
