/*
 * Hands out a fixed array of sample charges, built afresh on each call with no stored state; rows
 * differ in shape, with the amount under credits as number or text, or under cost, and the moment
 * under date or created_at.
 */
#include "stand_in_credits.h"

Json StandInCredits::history() {
  return Json::array({
      {{"description", "Emitir boleta B001-000123"}, {"credits", 2}, {"operation_type", "action"}, {"date", "Hoy 09:14"}},
      {{"description", "Gráfico de ventas de la semana"}, {"credits", 1}, {"operation_type", "chart"}, {"date", "Hoy 09:02"}},
      {{"description", "PDF 'ventas_semana.pdf' recibido"}, {"credits", 1}, {"operation_type", "document_received"}, {"date", "Hoy 08:58"}},
      {{"description", "¿Cuánto vendí hoy?"}, {"credits", "1"}, {"operation_type", "question"}, {"created_at", "Hoy 08:41"}},
      {{"description", "Saludo"}, {"credits", 0}, {"operation_type", "question"}, {"date", "Hoy 08:40"}},
      {{"description", "Registrar compra a proveedor"}, {"cost", 2.0}, {"operation_type", "action"}, {"date", "Ayer 18:20"}},
  });
}
