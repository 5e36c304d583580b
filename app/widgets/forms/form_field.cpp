#include "widgets/forms/form_field.h"

#include "widgets/common/text_box.h"
#include "widgets/forms/form_text.h"
#include "widgets/panel/panel_widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <optional>
#include <utility>

namespace {

constexpr QChar kEllipsis(0x2026);

// The field a rebuild hid while it had the keyboard. It lives until the deferred delete, so the
// field built to replace it can still read its cursor, moved by keys typed before the rebuild ran.
QPointer<const QLineEdit> gFieldLosingKeyboard;

// Every form field watches its own hiding and showing: hidden with the keyboard (its panel is being
// replaced) it is remembered; the field built under its name takes the keyboard the moment it is
// shown, inside the rebuild, so a key that arrives next reaches it and no other widget.
class KeyboardKeeper : public QObject {
 public:
  explicit KeyboardKeeper(QLineEdit* field) : QObject(field), _field(field) { field->installEventFilter(this); }

  void takeOverFrom(const QLineEdit* old) { _cursor = old->cursorPosition(); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != _field) return false;
    // A minimised window hides its widgets too; only a hide by the program is a rebuild.
    if (event->type() == QEvent::Hide && !event->spontaneous() && _field->hasFocus()) {
      gFieldLosingKeyboard = _field;
    } else if (event->type() == QEvent::Show && _cursor) {
      _field->setFocus(Qt::OtherFocusReason);
      _field->setCursorPosition(*std::exchange(_cursor, std::nullopt));
    }
    return false;
  }

 private:
  QLineEdit* _field;
  std::optional<int> _cursor;
};

}  // namespace

namespace FormField {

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
  QLabel* prefix = nullptr;
  if (!spec.prefix.isEmpty()) {
    prefix = FormText::line(spec.prefix, 11.5, 700, colors.secondary);
    prefix->setObjectName(spec.objectName + QStringLiteral("Prefix"));
    row->addWidget(prefix);
  }
  const QFont font = panelFont(11.5, 600);
  // A value longer than a line shows (a name or e-mail a reply filled in) is shown by its start and
  // a "…" after the input, with more of it in the tooltip; it stays whole in `bound`, which is what
  // a command sends, until the user changes what the field shows.
  const QString shown = TextBox::labelText(bound, font, false);
  const bool cut = shown != bound;
  const QString start = cut && shown.endsWith(kEllipsis) ? shown.chopped(1) : shown;
  auto* edit = new QLineEdit(start);
  edit->setObjectName(spec.objectName);
  edit->setFrame(false);
  edit->setPlaceholderText(spec.hint);
  edit->setFont(font);
  if (spec.numeric) edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // A sheet of the input's own: a palette set here gives way to any style sheet of a window above
  // (the desktop layout's), which left the typed text in the theme's colour on a plain white box.
  // The placeholder takes the text colour at half strength.
  edit->setStyleSheet(QStringLiteral("QLineEdit{background:transparent; border:none; color:%1;"
                                     " selection-background-color:%2; selection-color:#FFFFFF;}")
                          .arg(colors.primary.name(), QColor(0x2A, 0x9D, 0x5C).name()));
  row->addWidget(edit, 1);
  QLabel* more = nullptr;
  if (cut) {
    edit->setCursorPosition(0);
    edit->setToolTip(TextBox::labelText(bound, font, true));
    more = FormText::line(QString(kEllipsis), 11.5, 600, colors.secondary);
    more->setObjectName(spec.objectName + QStringLiteral("More"));
    row->addWidget(more);
  }
  column->addWidget(frame);

  // A text typed with the prefix's own mark ("S/ 50") shows it once.
  const auto followPrefix = [prefix, mark = spec.prefix.trimmed()](const QString& text) {
    if (prefix) prefix->setVisible(!text.trimmed().startsWith(mark, Qt::CaseInsensitive));
  };
  followPrefix(bound);
  QString* target = &bound;
  // Undone back to the start it showed, the field holds the whole value again.
  const std::optional<QString> whole = cut ? std::optional(bound) : std::nullopt;
  QObject::connect(edit, &QLineEdit::textEdited, edit,
                   [target, edit, more, whole, start, followPrefix, onEdited = std::move(onEdited)](const QString& text) {
                     const bool kept = whole && text == start;
                     *target = kept ? *whole : text;
                     if (more) {
                       more->setVisible(kept);
                       edit->setToolTip(kept ? TextBox::labelText(*whole, edit->font(), true) : QString());
                     }
                     followPrefix(*target);
                     if (onEdited) onEdited(*target);
                   });

  auto* keeper = new KeyboardKeeper(edit);
  const QLineEdit* old = gFieldLosingKeyboard;
  // Still hidden: a field shown again (its window restored) keeps the keyboard itself.
  if (old && !old->isVisible() && old->objectName() == spec.objectName) {
    gFieldLosingKeyboard = nullptr;
    keeper->takeOverFrom(old);
  }
  return holder;
}

void matchInputBox(QLabel* mark, const QWidget* field) {
  // The input's box is the last piece of the field's column, under its label.
  const QLayout* column = field->layout();
  const QWidget* box = column->itemAt(column->count() - 1)->widget();
  mark->setFixedHeight(box->sizeHint().height());
  mark->setAlignment((mark->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
}

}  // namespace FormField
