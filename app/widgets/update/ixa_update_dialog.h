#pragma once
// The update dialog: checks for a new version while it refreshes the business data, shows what
// the new version brings, downloads it with progress and cancel and starts its installer. A card
// of three bands (header, scrolling body, footer) rebuilt from its state on every change.
#include <QCoro/QCoroTask>
#include <QDialog>

#include "widgets/update/ixa_update_dialog_state.h"

class QLabel;
class QProgressBar;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QBoxLayout;

class IxaUpdateDialog : public QDialog {
  Q_OBJECT

 public:
  // Opens the dialog modally over the caller's window; completes when it closes.
  static QCoro::Task<void> show(QWidget* context);
  using QDialog::show;

  // Starts the check and the data refresh at once.
  explicit IxaUpdateDialog(QWidget* parent = nullptr);

  IxaUpdateDialogState& state() { return *_state; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _rebuild();
  // The body as tall as it is at the dialog's width, up to the cap beyond which it scrolls.
  void _fitBody();
  QWidget* _buildHeader();
  QWidget* _buildUpdateSection();
  void _buildFooter();
  // Stacks the footer's buttons where they do not fit side by side; whether that changed.
  bool _fitFooter();
  // Lays the dialog out at once, as tall as its content within the window.
  void _fitHeight();
  void _refreshProgress();
  // Whether the window leaves the dialog too little height for its bands at their full size.
  bool _shortRoom() const;

  IxaUpdateDialogState* _state;
  bool _dark;
  QBoxLayout* _headerRow = nullptr;
  // The header and footer drawn closer, for a short window.
  bool _compact = false;
  QLabel* _badge = nullptr;
  QLabel* _title = nullptr;
  QToolButton* _cross = nullptr;
  QScrollArea* _scroll = nullptr;
  QBoxLayout* _footer = nullptr;
  // What the body and footer were last built for; -1 before the first build.
  int _shape = -1;
  // The download's figures, valid while the body shows them.
  QLabel* _status = nullptr;
  QLabel* _percent = nullptr;
  QProgressBar* _bar = nullptr;
  QLabel* _bytes = nullptr;
  QLabel* _speed = nullptr;
};
