#include "widgets/common/ixa_modal.h"

#include <QCoro/QCoroFuture>
#include <QDialog>
#include <QPromise>
#include <algorithm>
#include <memory>

namespace {

// Completes once `dialog` is destroyed. A promise rather than an awaited signal: a queued signal
// dies with the dialog, this does not.
QFuture<void> whenGone(QDialog* dialog) {
  auto gone = std::make_shared<QPromise<void>>();
  gone->start();
  QObject::connect(dialog, &QObject::destroyed, [gone] { gone->finish(); });
  return gone->future();
}

// The size a dialog asks for (its fixed or largest width, the height its content needs at that
// width), within the window less a margin.
QSize backdropDialogSize(const QWidget* dialog, QSize window, IxaOverlaySheet::Edge edge) {
  const QSize room = IxaOverlaySheet::room(window, edge);
  const QSize hint = dialog->sizeHint().expandedTo(dialog->minimumSizeHint());
  const int width = std::min(dialog->maximumWidth() < QWIDGETSIZE_MAX ? dialog->maximumWidth() : hint.width(), room.width());
  const int wanted = dialog->hasHeightForWidth() ? std::max(dialog->heightForWidth(width), hint.height()) : hint.height();
  return {width, std::min({wanted, dialog->maximumHeight(), room.height()})};
}

}  // namespace

QCoro::Task<void> IxaModal::run(QDialog* dialog, QWidget* context) {
  if (context) dialog->setParent(context->window(), dialog->windowFlags() | Qt::Dialog);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::ApplicationModal);
  const QFuture<void> closed = whenGone(dialog);
  dialog->show();
  co_await closed;
}

QCoro::Task<void> IxaModal::runOverBackdrop(QDialog* dialog, QWidget* context, IxaOverlaySheet::Edge edge) {
  QWidget* window = context ? context->window() : nullptr;
  if (!window) {
    co_await run(dialog, context);
    co_return;
  }
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto* backdrop = new IxaOverlaySheet(window, dialog, edge,
                                       [dialog, edge](QSize host) { return backdropDialogSize(dialog, host, edge); });
  // The backdrop closes the dialog, so the dialog's own closing (its result, its clean-up) runs.
  QObject::connect(backdrop, &IxaOverlaySheet::dismissed, dialog, &QDialog::reject);
  QObject::connect(dialog, &QDialog::finished, backdrop, &IxaOverlaySheet::dismiss);
  const QFuture<void> closed = whenGone(dialog);
  dialog->show();
  dialog->setFocus(Qt::PopupFocusReason);
  co_await closed;
}
