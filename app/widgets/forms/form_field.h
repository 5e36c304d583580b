#pragma once
// A text input of an operation form, bound to one text of the panel's state: every edit writes the
// text back at once (the panel is not rebuilt), then calls the form's handler. A rebuild replaces
// every widget: the field that had the keyboard hands it, with its cursor place, to the field the
// rebuild builds under its object name.
#include <QString>
#include <functional>

class QLabel;
class QWidget;

struct FormFieldSpec {
  QString objectName;
  // Shown above the input when not empty.
  QString label{};
  QString hint{};
  // Shown inside the input before the text ("S/ "), unless the text begins with it.
  QString prefix{};
  bool numeric = false;
  bool isDark = false;
};

namespace FormField {

// The input (object name from its FormFieldSpec) in a rounded frame, with its label above.
QWidget* build(QString& bound, const FormFieldSpec& spec, std::function<void(const QString&)> onEdited = {});

// Makes `mark`, set before `field` in a row aligned to the bottom, as high as the field's input box
// with its text on the box's middle line: the field's label above would otherwise push it low.
void matchInputBox(QLabel* mark, const QWidget* field);

}  // namespace FormField
