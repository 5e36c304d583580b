/*
 * Walks a widget tree and lists, as readable lines, each place where a widget holds more text,
 * width, items or built children than can be shown. faultsIn takes the root and its descendants in
 * turn and hands them to the checks, which append to one list instead of stopping at the first
 * fault; boundedIn turns that list into a test result. The checks read current sizes and scroll
 * positions, so layouts must have settled before. hostileTexts gives oversized inputs to fill
 * widgets with.
 */
#include "support/shown_bounds.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <cmath>
#include <optional>

#include "core/text_bound.h"
#include "widgets/chat/card_data_table.h"
#include "widgets/chat/table_insight_card.h"
#include "widgets/common/ixa_elided_label.h"
#include "widgets/common/sideways_scroll_area.h"
#include "widgets/common/text_box.h"
#include "widgets/common/word_breaking_label.h"

namespace {

QString nameOf(const QWidget* widget) {
  return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName();
}

// The lines `widget` shows in `font`: as many as its height holds, and at least `least`.
int linesOf(const QWidget* widget, const QFont& font, int least) {
  // The floor of 1 keeps a font that reports no line spacing from dividing by zero. A height of 50
  // with a spacing of 16 gives 3.125, counted as 4 lines, since a line partly in sight still
  // counts.
  const int spacing = std::max(1, QFontMetrics(font).lineSpacing());
  return std::max(least, static_cast<int>(std::ceil(double(widget->height()) / spacing)));
}

// `text` held by `widget` fits `lines` lines as wide as the widget or a screen, whichever is wider;
// a last "…" is the cut's own.
void checkText(QStringList& faults, const QWidget* widget, const QString& what, const QString& text, const QFont& font, int lines) {
  if (text.isEmpty()) return;
  // Measuring at no less than the screen's width keeps a narrow widget from being blamed for text
  // that a wider window would show.
  const TextBound::Box box = TextBox::of(font, std::max(widget->width(), TextBox::screenWidth()), lines);
  const qsizetype end = TextBound::boxEnd(text, 0, box);
  // One unit past the box is let through for the ellipsis: when the box ends at 100, a text of 101
  // units passes and one of 102 is a fault.
  if (end < text.size() - 1)
    faults << nameOf(widget) + QStringLiteral(" %1 holds %2 units where its box shows %3").arg(what).arg(text.size()).arg(end);
}

// The text a label measures and lays out: a breaking or elided label cuts its own.
std::optional<QString> laidOutText(const QLabel* label) {
  if (const auto* elided = dynamic_cast<const IxaElidedLabel*>(label)) return elided->shownText();
  // No text means no check. A wrapping label of this kind is exempt only while its text can be
  // neither selected nor edited; otherwise its full text is checked like that of a plain label.
  if (dynamic_cast<const WordBreakingLabel*>(label) && label->wordWrap() &&
      !(label->textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable)))
    return std::nullopt;
  return label->text();
}

// A scroll area's content may run past any screen; every other widget shows what it holds within one,
// whether it lays its text out or paints it.
void checkWidth(QStringList& faults, const QWidget* widget) {
  if (widget->width() <= TextBox::screenWidth()) return;
  // A scroll area's content is a child of the viewport, and the viewport a child of the area,
  // hence the two steps up. The comparison with area->widget() exempts the content alone, not what
  // lies inside it.
  const QWidget* viewport = widget->parentWidget();
  const auto* area = qobject_cast<const QScrollArea*>(viewport ? viewport->parentWidget() : nullptr);
  if (area && area->widget() == widget) return;
  faults << nameOf(widget) + QStringLiteral(" is %1 wide where the widest screen is %2").arg(widget->width()).arg(TextBox::screenWidth());
}

// An item view's texts are its model's data, not child labels: each header section and each cell
// in sight holds no more than its box shows, and what it shows on hover no more than a tooltip.
void checkItemTexts(QStringList& faults, const QAbstractItemView* view) {
  const QAbstractItemModel* model = view->model();
  const auto check = [&](const QString& what, const QVariant& value, int lines) {
    checkText(faults, view, what, value.toString(), view->font(), lines);
  };
  // A header is an item view too, but its texts come from headerData() rather than from cells, so
  // it is handled apart.
  if (const auto* header = qobject_cast<const QHeaderView*>(view)) {
    const int first = header->logicalIndexAt(0);
    // This is -1 when the sections end before the header's far edge, and the loop then runs to the
    // last section: four sections in a wide header give 0 to 3.
    const int last = header->logicalIndexAt(header->orientation() == Qt::Horizontal ? header->width() - 1 : header->height() - 1);
    for (int section = std::max(0, first); section <= (last < 0 ? header->count() - 1 : last); ++section) {
      check(QStringLiteral("section"), model->headerData(section, header->orientation()), 1);
      check(QStringLiteral("section tooltip"), model->headerData(section, header->orientation(), Qt::ToolTipRole), TextBox::kWrappedLines);
    }
    return;
  }
  const QRect seen = view->viewport()->rect();
  // A point over no item gives row -1, raised to 0 here.
  const int firstRow = std::max(0, view->indexAt(seen.topLeft()).row());
  const QModelIndex bottom = view->indexAt(seen.bottomLeft());
  // When the rows end above the bottom of the view, the model's last row closes the range; for an
  // empty model that is -1 and the loop does not run.
  const int lastRow = bottom.isValid() ? bottom.row() : model->rowCount(view->rootIndex()) - 1;
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
      const QModelIndex index = model->index(row, column, view->rootIndex());
      // Columns scrolled out of sight are skipped, so only cells at least partly visible are
      // checked.
      if (!view->visualRect(index).intersects(seen)) continue;
      check(QStringLiteral("cell"), index.data(Qt::DisplayRole), 1);
      check(QStringLiteral("cell tooltip"), index.data(Qt::ToolTipRole), TextBox::kWrappedLines);
    }
  }
}

// A table that paints its header and cells draws each on one line of its column: the header's own
// sections and the cells are its data, not child labels.
void checkPaintedTable(QStringList& faults, const CardDataTable* table) {
  const auto check = [&](const QString& what, const QString& text, const QFont& font) {
    // Measured in pixels in the font the table gives for that kind of text, because money cells
    // and other cells may differ in width for the same characters.
    const int drawn = QFontMetrics(font).horizontalAdvance(text);
    if (drawn > CardDataTable::kShownCellWidth)
      faults << nameOf(table) + QStringLiteral(" draws a %1 %2 px wide where a cell shows %3").arg(what).arg(drawn).arg(CardDataTable::kShownCellWidth);
  };
  for (const QString& name : table->columns()) check(QStringLiteral("header"), name, CardDataTable::headerFont());
  for (const QStringList& row : table->cells()) {
    for (const QString& cell : row) check(QStringLiteral("cell"), cell, CardDataTable::cellFont(TableInsightCard::isMoneyCell(cell)));
  }
}

// An area that shows no sideways bar and is no sideways strip holds nothing wider than its view.
void checkSidewaysReach(QStringList& faults, const QScrollArea* area) {
  const QWidget* content = area->widget();
  if (content && area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && !qobject_cast<const SidewaysScrollArea*>(area) &&
      content->width() > area->viewport()->width())
    faults << nameOf(area) + QStringLiteral(" holds a content %1 wide in a view %2 wide that does not scroll sideways")
                                 .arg(content->width()).arg(area->viewport()->width());
}

// Counts the descendants that lie more than one view away from what is in sight, and faults the
// area when they exceed the allowance, as when a long list builds all its rows at once.
void checkBuiltBeyondView(QStringList& faults, const QScrollArea* area) {
  const QWidget* content = area->widget();
  if (!content) return;
  const QWidget* viewport = area->viewport();
  // The visible part in the content's own coordinates, so it moves with scrolling.
  const QRect seen(content->mapFrom(viewport, QPoint(0, 0)), viewport->size());
  // One view more on each side: a view 300 high scrolled to 1000 reaches from 700 to 1600, so a
  // widget from 650 to 690 counts as beyond.
  const QRect reach = seen.adjusted(-seen.width(), -seen.height(), seen.width(), seen.height());
  int beyond = 0;
  for (const QWidget* widget : content->findChildren<QWidget*>()) {
    // A child that is a window of its own is placed on the screen, not within the content.
    if (widget->isWindow()) continue;
    if (!reach.intersects(QRect(widget->mapTo(content, QPoint(0, 0)), widget->size()))) ++beyond;
  }
  if (beyond > ShownBounds::kBuiltBeyondView)
    faults << nameOf(area) + QStringLiteral(" keeps %1 widgets built beyond a view from sight").arg(beyond);
}

}  // namespace

namespace ShownBounds {

QStringList faultsIn(const QWidget* root) {
  QStringList faults;
  // findChildren() goes through all levels but leaves out the root, so the root is put in first.
  QList<const QWidget*> widgets{root};
  for (const QWidget* child : root->findChildren<QWidget*>()) widgets.append(child);
  for (const QWidget* widget : widgets) {
    checkWidth(faults, widget);
    checkText(faults, widget, QStringLiteral("tooltip"), widget->toolTip(), widget->font(), TextBox::kWrappedLines);
    if (widget->isWindow()) checkText(faults, widget, QStringLiteral("title"), widget->windowTitle(), widget->font(), 1);
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
      // A wrapping label is granted at least the wrapped line count even if it is lower than that
      // now; any other label is granted one line or what its height holds.
      if (const std::optional<QString> text = laidOutText(label))
        checkText(faults, widget, QStringLiteral("text"), *text, label->font(), linesOf(label, label->font(), label->wordWrap() ? TextBox::kWrappedLines : 1));
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
      checkText(faults, widget, QStringLiteral("text"), button->text(), button->font(), linesOf(button, button->font(), 1));
    } else if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
      if (combo->count() > combo->maxVisibleItems() + kComboMargin)
        faults << nameOf(widget) + QStringLiteral(" holds %1 items where its list shows %2").arg(combo->count()).arg(combo->maxVisibleItems());
      // Reading stops at the same limit that the count is held to, so a combo box with a huge list
      // costs one fault and a bounded number of measurements.
      for (int at = 0; at < std::min(combo->count(), combo->maxVisibleItems() + kComboMargin); ++at)
        checkText(faults, widget, QStringLiteral("item"), combo->itemText(at), combo->font(), 1);
    } else if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
      checkText(faults, widget, QStringLiteral("text"), line->text(), line->font(), 1);
    } else if (const auto* edit = qobject_cast<const QTextEdit*>(widget); edit && edit->isReadOnly()) {
      // Only read-only text is checked, here and in the plain editor below. Lines are counted on
      // the viewport, since the frame around it shows no text.
      checkText(faults, widget, QStringLiteral("text"), edit->toPlainText(), edit->font(), linesOf(edit->viewport(), edit->font(), TextBox::kWrappedLines));
    } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget); plain && plain->isReadOnly()) {
      checkText(faults, widget, QStringLiteral("text"), plain->toPlainText(), plain->font(), linesOf(plain->viewport(), plain->font(), TextBox::kWrappedLines));
    }
    // Apart from the chain above, because these are further checks on the same widget. Visibility
    // is asked relative to `root`, so a view counts even if the root itself has not been shown.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(widget); view && view->model() && view->isVisibleTo(root)) {
      // The row hint is -1 when there is no row to measure, which would make the division below
      // meaningless.
      const int rowHeight = std::max(1, view->sizeHintForRow(0));
      // A viewport 300 high with rows of 24 shows 12 whole rows and perhaps part of another, so
      // 13; the limit is then 39 rows plus the margin.
      const int shown = view->viewport()->height() / rowHeight + 1;
      if (view->model()->rowCount(view->rootIndex()) > 3 * shown + kComboMargin)
        faults << nameOf(widget) + QStringLiteral(" lists %1 rows where its view shows %2").arg(view->model()->rowCount(view->rootIndex())).arg(shown);
      checkItemTexts(faults, view);
    }
    if (const auto* area = qobject_cast<const QScrollArea*>(widget)) {
      checkSidewaysReach(faults, area);
      checkBuiltBeyondView(faults, area);
    }
    if (const auto* table = qobject_cast<const CardDataTable*>(widget)) checkPaintedTable(faults, table);
  }
  return faults;
}

::testing::AssertionResult boundedIn(const QWidget* root) {
  const QStringList faults = faultsIn(root);
  if (faults.isEmpty()) return ::testing::AssertionSuccess();
  // The message gives the full count but only the first 12 faults, to stay readable when one cause
  // repeats across many widgets.
  return ::testing::AssertionFailure() << faults.size() << " faults:\n" << faults.mid(0, 12).join(QLatin1Char('\n')).toStdString();
}

QStringList hostileTexts() {
  // One letter under 100,000 combining accents: a single character to the eye, yet 100,001 units
  // long, so width alone does not bound it.
  QString marks = QStringLiteral("a");
  marks += QString(100000, QChar(0x0301));
  // The others are emoji made of surrogate pairs and joiners, which must not be split midway, a
  // word of 200,000 letters with no place to break, and right-to-left text with ordinary spaces.
  return {QStringLiteral("🎉👨‍👩‍👧").repeated(1100), QString(200000, QLatin1Char('w')), marks,
          QStringLiteral("مرحبا بالعالم ").repeated(15000)};
}

}  // namespace ShownBounds
