// The pattern compiler over any pattern text and flags: the translation never crashes, and a
// pattern it compiles matches any text without crashing.
#include "core/ecma_pattern.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const EcmaPattern::Flags flags = EcmaPattern::Flags::fromInt(data[0] & 0x0F);
  const QString input = fuzzText(data + 1, size - 1);
  const qsizetype split = input.indexOf(QChar(u'\n'));
  const QString pattern = split < 0 ? input : input.left(split);
  const QString subject = split < 0 ? QString() : input.mid(split + 1);
  const QRegularExpression re = EcmaPattern::compile(pattern, flags);
  if (!re.isValid()) return 0;
  for (auto it = re.globalMatch(subject); it.hasNext();) it.next();
  return 0;
}
