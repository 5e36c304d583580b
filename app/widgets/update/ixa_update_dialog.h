#pragma once
// The update dialog. For now a simple modal stand-in that names the installed version.
#include <QCoro/QCoroTask>
#include <QDialog>

class IxaUpdateDialog : public QDialog {
  Q_OBJECT

 public:
  // Opens the dialog modally over the caller's window; completes when it closes.
  static QCoro::Task<void> show(QWidget* context);
  using QDialog::show;

  explicit IxaUpdateDialog(QWidget* parent = nullptr);
};
