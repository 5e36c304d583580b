#pragma once
// The application's one style on every system, so the theme's palette is what the user sees. Its
// buttons, and the scrolled rows and lists that hold controls, take the keyboard from Tab but not
// from a press: a press on a button (one that opens a sheet, sends, or picks a chip) leaves the
// typing where it was.
#include <QProxyStyle>

class IxaStyle : public QProxyStyle {
 public:
  IxaStyle();

  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;
  using QProxyStyle::polish;
  void polish(QWidget* widget) override;
};
