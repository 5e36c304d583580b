// The JSON reader and the value readers over any text: no crash, no overflow, nothing nested
// deeper than the limit gets through (copying, comparing and writing it must stay cheap).
#include "core/json.h"
#include "fuzz_input.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<Json> parsed = JsonValues::parse(fuzzText(data, size));
  if (!parsed) return 0;
  const Json copy = *parsed;
  if (copy != *parsed) std::abort();
  const QByteArray written = JsonValues::dumpUtf8(copy);
  if (!JsonValues::parse(QString::fromUtf8(written))) std::abort();  // what we write we read back
  JsonValues::textForm(copy);
  JsonValues::truncatedInteger(copy);
  JsonValues::doubleOf(copy);
  if (copy.is_object()) {
    for (auto it = copy.begin(); it != copy.end(); ++it) {
      const std::string key = it.key();
      JsonValues::text(copy, {key.c_str()});
      JsonValues::integer(copy, {key.c_str()}, 0);
      JsonValues::number(copy, {key.c_str()}, 0);
      JsonValues::isTrue(copy, key.c_str());
    }
  }
  return 0;
}
