/*
 * Shows one chosen item on a button and lets the user change it in a sheet with a filter. Choices
 * travel as indexes into the full list: matching() returns them, each row carries one, and a click
 * hands it back to choose(), which turns it into a key for the chosen signal. The sheet works on
 * its own copy of the list and knows the picker only through the callback it is given.
 */
#include "widgets/team_settings/filtered_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <utility>

#include "widgets/common/lazy_rows.h"

using namespace TeamSheetParts;

namespace {

// LazyRows gets this one height for all rows, so a row's text is kept to one line.
constexpr int kRowHeight = 40;

// The sheet of choices: a filter field above the rows that match it.
class ChoicesSheet : public Sheet {
 public:
  ChoicesSheet(QList<FilteredPicker::Choice> choices, int selected, const QString& title, std::function<void(int)> onPick)
      : Sheet(0.8, 480), _choices(std::move(choices)), _selected(selected), _onPick(std::move(onPick)) {
    setObjectName(QStringLiteral("filteredPickerSheet"));
    auto* titleRow = new QHBoxLayout();
    titleRow->addWidget(text(title, 15, QFont::Black, colors().text, this), 1);
    titleRow->addWidget(closeMark(this));
    header()->addLayout(titleRow);
    auto* filter = new QLineEdit(this);
    filter->setObjectName(QStringLiteral("filteredPickerFilter"));
    filter->setPlaceholderText(QStringLiteral("Buscar…"));
    filter->setClearButtonEnabled(true);
    filter->setMinimumHeight(36);
    header()->addWidget(filter);
    // Opened to find one among many: what the user types goes to the filter at once.
    setFocusProxy(filter);
    connect(filter, &QLineEdit::textChanged, this, [this](const QString& typed) { showMatches(typed); });
    showMatches({});
    // The stretch stays below the rows because showMatches() always inserts them at position 0.
    body()->addStretch();
    fit();
  }

 private:
  // Replaces the rows for a new filter. _matches is set first because the row builder looks its
  // index up there: with "Compras", "Ventas" and "Inventario", typing "ven" gives _matches {1, 2},
  // so row 0 shows choice 1. The first call deletes a null pointer, which does nothing.
  void showMatches(const QString& filter) {
    _matches = FilteredPicker::matching(_choices, filter);
    delete _rows;
    _rows = new LazyRows(int(_matches.size()), kRowHeight, 4, [this](int index, QWidget* parent) { return row(_matches.at(index), parent); }, this);
    _rows->setObjectName(QStringLiteral("filteredPickerRows"));
    body()->insertWidget(0, _rows);
  }

  // `at` is an index into _choices, not into the filtered rows, so the chosen mark stays on the
  // right item under any filter.
  QWidget* row(int at, QWidget* parent) {
    const bool chosen = at == _selected;
    auto* button = new LayoutButton(parent);
    button->setObjectName(QStringLiteral("filteredPickerRow"));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(themed(QStringLiteral("QPushButton { text-align: left; background: %1; border: 1px solid #E2E8F0; border-radius: 10px; }")
                                     .arg(chosen ? css(QColor(0x10, 0xB9, 0x81), 0.12) : QStringLiteral("#F8FAFC"))));
    auto* line = new QHBoxLayout(button);
    line->setContentsMargins(12, 0, 12, 0);
    line->addWidget(oneLine(_choices.at(at).text, 12, chosen ? QFont::Bold : QFont::Normal, colors().text, button), 1);
    if (chosen) line->addWidget(text(QStringLiteral("✓"), 12, QFont::Bold, QColor(0x10, 0xB9, 0x81), button));
    connect(button, &QPushButton::clicked, this, [this, at] {
      // Copied before close(), so the call afterwards does not go through the sheet's member.
      const auto onPick = _onPick;
      close();
      onPick(at);
    });
    return button;
  }

  QList<FilteredPicker::Choice> _choices;
  int _selected;
  std::function<void(int)> _onPick;
  QList<int> _matches;
  LazyRows* _rows = nullptr;
};

}  // namespace

FilteredPicker::FilteredPicker(QList<Choice> choices, const QVariant& selected, QString title, QWidget* parent)
    : LayoutButton(parent), _choices(std::move(choices)), _title(std::move(title)) {
  setObjectName(QStringLiteral("filteredPicker"));
  setCursor(Qt::PointingHandCursor);
  // With no match _selected stays 0, and with duplicate keys the last one wins. An empty list also
  // leaves 0, so code that reads _choices.at(_selected) checks for emptiness first.
  for (int at = 0; at < _choices.size(); ++at) {
    if (_choices.at(at).key == selected) _selected = at;
  }
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(8, 4, 8, 4);
  _shown = oneLine(_choices.isEmpty() ? QString() : _choices.at(_selected).text, 12, QFont::Bold, colors().text, this);
  line->addWidget(_shown, 1);
  line->addWidget(TeamSheetParts::text(QStringLiteral("▾"), 12, QFont::Bold, colors().muted, this));
  connect(this, &QPushButton::clicked, this, &FilteredPicker::openChoices);
}

QVariant FilteredPicker::selected() const { return _choices.isEmpty() ? QVariant() : _choices.at(_selected).key; }

QList<int> FilteredPicker::matching(const QList<Choice>& choices, const QString& filter) {
  // Spaces around the filter are ignored, so a filter of spaces alone matches everything.
  const QString wanted = filter.trimmed();
  QList<int> found;
  for (int at = 0; at < choices.size(); ++at) {
    if (wanted.isEmpty() || choices.at(at).text.contains(wanted, Qt::CaseInsensitive)) found.append(at);
  }
  return found;
}

void FilteredPicker::openChoices() {
  if (_choices.isEmpty()) return;
  // The button can be destroyed while its sheet is open, for example when the view holding it is
  // rebuilt; a pick made then is dropped.
  const QPointer<FilteredPicker> self(this);
  present(new ChoicesSheet(_choices, _selected, _title, [self](int at) {
            if (self) self->choose(at);
          }),
          this);
}

void FilteredPicker::choose(int at) {
  // Picking the current item again emits nothing. Otherwise the index and the label change before
  // the signal, so a slot that calls selected() gets the new key.
  if (at == _selected) return;
  _selected = at;
  _shown->setText(_choices.at(at).text);
  emit chosen(_choices.at(at).key);
}
