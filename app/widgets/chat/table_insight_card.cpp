/*
 * Builds the whole card once, in the constructor: the model's first rows become a grid of strings,
 * which goes into a data table inside a sideways scroller, under a header and above an optional
 * note. That column is one content widget handed to a GlassCard, which fills this widget. Neither
 * the model nor the rows are kept, so a changed table needs a new card.
 */
#include "widgets/chat/table_insight_card.h"

#include "core/json_cells.h"
#include "theme/ixa_theme.h"
#include "widgets/chat/card_data_table.h"
#include "widgets/chat/glass_card.h"
#include "widgets/common/ixa_shell_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <vector>

QString TableInsightCard::cellText(const Json& row, const std::string& column) {
  if (!row.is_object()) return {};
  const auto it = row.find(column);
  if (it == row.end() || it->is_null()) return {};
  return JsonCells::textStart(*it, CardDataTable::kShownCellLength);
}

// Takes the count of all rows, not of those shown: 50 gives no note, 51 gives "1 fila más" and 73
// gives "23 filas más".
std::optional<QString> TableInsightCard::restNote(qsizetype rowCount) {
  if (rowCount <= kShownRows) return std::nullopt;
  const qsizetype rest = rowCount - kShownRows;
  return QStringLiteral("%1 %2 en el panel y en las exportaciones")
      .arg(QString::number(rest), rest == 1 ? QStringLiteral("fila más") : QStringLiteral("filas más"));
}

TableInsightCard::TableInsightCard(const InsightCardModel& card, QWidget* parent) : QWidget(parent) {
  const QStringList columns = card.tableColumns.value_or(QStringList());
  const QList<Json> rows = card.tableRows.value_or(QList<Json>());
  // A row that lacks a key still adds an empty text, so each line has one cell per column, in
  // column order.
  QList<QStringList> cells;
  // Each key is converted once, not once per row: a key may be as long as any text of the reply.
  std::vector<std::string> keys;
  for (const QString& column : columns) keys.push_back(column.toStdString());
  // Rows are read in place: a copy of a row copies every cell whole.
  for (qsizetype r = 0; r < std::min<qsizetype>(rows.size(), kShownRows); ++r) {
    QStringList line;
    for (const std::string& key : keys) line.append(cellText(rows.at(r), key));
    cells.append(line);
  }

  auto* content = new QWidget;
  content->setAttribute(Qt::WA_TranslucentBackground);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  auto* tile = new QLabel(QStringLiteral("▦"));
  tile->setObjectName(QStringLiteral("tableIcon"));
  tile->setAlignment(Qt::AlignCenter);
  tile->setFixedSize(26, 26);
  tile->setFont(IxaTheme::font(14, QFont::Bold));
  tile->setStyleSheet(QStringLiteral("color:#00B8D4; background:rgba(0,229,255,0.12); border-radius:8px;"));
  auto* title = IxaShellStyle::plainLabel(card.title, IxaTheme::font(14, QFont::ExtraBold), QColor(0x18, 0x1A, 0x1C));
  title->setObjectName(QStringLiteral("tableTitle"));
  // Dark ink in both themes: the card keeps its light look.
  title->setStyleSheet(QStringLiteral("color:#181A1C;"));
  header->addWidget(tile);
  header->addWidget(title, 1);
  column->addLayout(header);

  auto* table = new CardDataTable(columns, cells);
  table->setObjectName(QStringLiteral("cardDataTable"));
  auto* scroller = new QScrollArea;
  scroller->setObjectName(QStringLiteral("tableScroller"));
  scroller->setWidget(table);
  // The table keeps its own width instead of being squeezed into the card; what does not fit is
  // reached by scrolling sideways.
  scroller->setWidgetResizable(false);
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroller->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;} QScrollArea > QWidget > QWidget{background:transparent;}"));
  // With the vertical bar off, the scroller must be as tall as the table. The horizontal bar's
  // height is added even while the bar is hidden, so its appearing does not cover the last row.
  scroller->setFixedHeight(table->sizeHint().height() + scroller->horizontalScrollBar()->sizeHint().height());
  column->addWidget(scroller);
  // Counts the model's rows, since `cells` stops at kShownRows and would never give a note.
  if (const std::optional<QString> note = restNote(rows.size())) {
    auto* rest = IxaShellStyle::plainLabel(*note, IxaTheme::font(11.5, QFont::DemiBold), QColor(0x6B, 0x72, 0x80));
    rest->setObjectName(QStringLiteral("tableRestNote"));
    rest->setStyleSheet(QStringLiteral("color:#6B7280;"));
    column->addWidget(rest);
  }

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // GlassCard adds its shadow margins to the inset of 16, so the content starts 28 from the left
  // and 24 from the top.
  layout->addWidget(new GlassCard(content, 16, 22));
}
