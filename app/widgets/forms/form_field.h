#pragma once
// A text input of an operation form, bound to one text of the panel's state: every edit writes the
// text back at once (the panel is not rebuilt), then calls the form's handler. A handler that needs
// a rebuild asks for the field's focus back first, since a rebuild replaces every widget.
#include <QString>
#include <functional>

class QLineEdit;
class QWidget;

struct FormFieldSpec {
  QString objectName;
  // Shown above the input when not empty.
  QString label{};
  QString hint{};
  // Shown inside the input before the text ("S/ ").
  QString prefix{};
  bool numeric = false;
  bool isDark = false;
};

namespace FormField {

// The input (object name from the spec) in a rounded frame, with its label above.
QWidget* build(QString& bound, const FormFieldSpec& spec, std::function<void(const QString&)> onEdited = {});

// Called after the change that queued a rebuild: the field that rebuild builds under this object
// name takes the keyboard focus and its cursor place.
void refocusAfterRebuild(const QLineEdit* field);

}  // namespace FormField
