#pragma once
// Runs a dialog modally over the caller's window without a nested event loop.
#include <QCoro/QCoroTask>

#include "widgets/common/ixa_overlay_sheet.h"

class QDialog;
class QWidget;

class IxaModal {
 public:
  // Parents `dialog` to the window of `context`, opens it modally and completes once it is gone:
  // closed in any way, or destroyed with its parent. The dialog deletes itself when it closes.
  static QCoro::Task<void> run(QDialog* dialog, QWidget* context);
  // The same inside the window of `context`: the window is dimmed behind the dialog, and a press on
  // the dimmed part or Escape closes the dialog as its own close buttons do. The dialog sits in the
  // centre or against the bottom edge, as large as it asks within the window.
  static QCoro::Task<void> runOverBackdrop(QDialog* dialog, QWidget* context, IxaOverlaySheet::Edge edge);
};
