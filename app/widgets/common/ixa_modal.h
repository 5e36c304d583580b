#pragma once
// Runs a dialog modally over the caller's window without a nested event loop.
#include <QCoro/QCoroTask>

class QDialog;
class QWidget;

class IxaModal {
 public:
  // Parents `dialog` to the window of `context`, opens it modally and completes once it is gone:
  // closed in any way, or destroyed with its parent. The dialog deletes itself when it closes.
  static QCoro::Task<void> run(QDialog* dialog, QWidget* context);
};
