#pragma once
#include <QFlags>
#include <QRegularExpression>
#include <QString>

// Patterns are written in ECMAScript syntax without Unicode mode; this compiles one into a
// QRegularExpression that matches what ECMAScript would match. Every pattern of the application
// goes through it.
namespace EcmaPattern {

enum class Flag { None = 0x0, IgnoreCase = 0x1, Multiline = 0x2 };
Q_DECLARE_FLAGS(Flags, Flag)

QRegularExpression compile(const QString& pattern, Flags flags = Flag::None);

}  // namespace EcmaPattern

Q_DECLARE_OPERATORS_FOR_FLAGS(EcmaPattern::Flags)
