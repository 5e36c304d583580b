/*
 * Reads text first as the system writes numbers and, only when that fails and no point occurs, as
 * typed.
 */
#include "core/field_amount.h"

#include "core/machine_amount.h"
#include "core/typed_amount.h"

namespace FieldAmount {

std::optional<double> read(const QString& typed) {
  if (const std::optional<double> written = MachineAmount::read(typed)) return written;
  if (typed.contains(u'.')) return std::nullopt;
  return TypedAmount::read(typed);
}

}  // namespace FieldAmount
