#include "widgets/common/ixa_modal.h"

#include <QCoro/QCoroFuture>
#include <QDialog>
#include <QPromise>
#include <memory>

QCoro::Task<void> IxaModal::run(QDialog* dialog, QWidget* context) {
  if (context) dialog->setParent(context->window(), dialog->windowFlags() | Qt::Dialog);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::ApplicationModal);

  // A promise rather than an awaited signal: a queued signal dies with the dialog, this does not.
  auto gone = std::make_shared<QPromise<void>>();
  gone->start();
  QObject::connect(dialog, &QObject::destroyed, [gone] { gone->finish(); });
  const QFuture<void> closed = gone->future();
  dialog->show();
  co_await closed;
}
