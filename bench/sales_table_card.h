#pragma once
// A table card of `rows` sales over eight columns, as the server sends a month of a busy shop:
// dates, document numbers, customers, products, and quantities and amounts as decimal text.
#include "models/chat_message.h"

#include <string>

inline constexpr const char* kSalesTableColumns[] = {"Fecha",    "Documento", "Cliente", "Producto",
                                                   "Cantidad", "Precio",    "Total",   "Estado"};

inline Json salesTableRow(int i) {
  Json row = Json::object();
  row["Fecha"] = "2025-03-" + std::to_string(1 + i % 28);
  row["Documento"] = "B001-" + std::to_string(100000 + i);
  row["Cliente"] = i % 3 ? "Cliente varios" : "Ana Ríos & Cía";
  row["Producto"] = "Producto " + std::to_string(i % 250);
  row["Cantidad"] = std::to_string(1 + i % 12);
  row["Precio"] = "S/ " + std::to_string(3 + i % 40) + ".50";
  row["Total"] = "S/ 1," + std::to_string(100 + i % 900) + ".25";
  row["Estado"] = i % 5 ? "Pagado" : "Pendiente";
  return row;
}

inline InsightCardModel salesTableCard(int rows) {
  InsightCardModel card;
  card.id = QStringLiteral("bench");
  card.title = QStringLiteral("Ventas del mes");
  card.type = CardType::table;
  QStringList columns;
  for (const char* column : kSalesTableColumns) columns << QString::fromLatin1(column);
  card.tableColumns = columns;
  QList<Json> table;
  table.reserve(rows);
  for (int i = 0; i < rows; ++i) table << salesTableRow(i);
  card.tableRows = std::move(table);
  return card;
}
