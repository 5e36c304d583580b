#pragma once
// The amount in a form's number field. The field shows numbers as this system writes them
// ("1,120.50", "21.455"), so the point is the decimal mark and a comma before three digits groups;
// without a point, what a shop types is read as a shop means it ("12,5", "1 250", "2 mil").
#include <QString>
#include <optional>

namespace FieldAmount {

// nullopt for anything else, a point that groups included ("1.120,50").
std::optional<double> read(const QString& typed);

}  // namespace FieldAmount
