#include "core/ecma_pattern.h"

namespace EcmaPattern {

QRegularExpression compile(const QString& pattern, Flags flags) {
  QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
  if (flags.testFlag(Flag::IgnoreCase)) options |= QRegularExpression::CaseInsensitiveOption;
  if (flags.testFlag(Flag::Multiline)) options |= QRegularExpression::MultilineOption;
  return QRegularExpression(pattern, options);
}

}  // namespace EcmaPattern
