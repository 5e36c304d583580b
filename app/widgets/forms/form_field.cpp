#include "widgets/forms/form_field.h"

#include "widgets/forms/form_text.h"
#include "widgets/panel/panel_widgets.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

namespace {

struct PendingFocus {
  QString objectName;
  int cursor = 0;
};
std::optional<PendingFocus> gPendingFocus;

}  // namespace

namespace FormField {

void refocusAfterRebuild(const QLineEdit* field) {
  if (!field) return;
  gPendingFocus = PendingFocus{field->objectName(), field->cursorPosition()};
  // The rebuild is queued before this: a field it no longer shows must not take the focus later.
  QTimer::singleShot(0, qApp, [] { gPendingFocus.reset(); });
}

QWidget* build(QString& bound, const FormFieldSpec& spec, std::function<void(const QString&)> onEdited) {
  const PanelColors colors = PanelColors::forMode(spec.isDark);
  auto* holder = new QWidget;
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  if (!spec.label.isEmpty()) column->addWidget(FormText::line(spec.label, 10, 700, colors.secondary));

  auto* frame = new PanelBox({spec.isDark ? QColor(0xFF1F2226) : QColor(Qt::white), {},
                              PanelColors::alpha(colors.secondary, 0.35), 1, 9, {}});
  auto* row = new QHBoxLayout(frame);
  row->setContentsMargins(10, 6, 10, 6);
  row->setSpacing(2);
  if (!spec.prefix.isEmpty()) row->addWidget(FormText::line(spec.prefix, 11.5, 700, colors.secondary));
  auto* edit = new QLineEdit(bound);
  edit->setObjectName(spec.objectName);
  edit->setFrame(false);
  edit->setPlaceholderText(spec.hint);
  edit->setFont(panelFont(11.5, 600));
  if (spec.numeric) edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  palette.setColor(QPalette::Text, colors.primary);
  palette.setColor(QPalette::PlaceholderText, PanelColors::alpha(colors.secondary, 0.6));
  edit->setPalette(palette);
  row->addWidget(edit, 1);
  column->addWidget(frame);

  QString* target = &bound;
  QObject::connect(edit, &QLineEdit::textEdited, edit, [target, onEdited = std::move(onEdited)](const QString& text) {
    *target = text;
    if (onEdited) onEdited(text);
  });

  if (gPendingFocus && gPendingFocus->objectName == spec.objectName) {
    const int cursor = gPendingFocus->cursor;
    gPendingFocus.reset();
    QPointer<QLineEdit> guard(edit);
    // The new field is not on screen until the rebuild has finished.
    QTimer::singleShot(0, edit, [guard, cursor] {
      if (!guard) return;
      guard->setFocus();
      guard->setCursorPosition(cursor);
    });
  }
  return holder;
}

}  // namespace FormField
