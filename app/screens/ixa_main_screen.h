#pragma once
// The assistant's main screen. For now a plain stand-in: a greeting, the account dialog and a way to sign out.
#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;

class IxaMainScreen : public QWidget {
  Q_OBJECT

 public:
  explicit IxaMainScreen(QWidget* parent = nullptr);

 private:
  void _refresh();
  QCoro::Task<void> _initIfNeeded();

  QLabel* _greeting;
};
