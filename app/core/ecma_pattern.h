#pragma once
#include <QFlags>
#include <QRegularExpression>
#include <QString>

// Patterns are written in ECMAScript syntax without Unicode mode; this compiles one into a
// QRegularExpression that matches what ECMAScript would match. Every pattern of the application
// goes through it.
//
// The translation makes explicit what PCRE2 would read differently: `\s`/`\S` are ECMAScript
// white space, `.` stops at all four line terminators, `^`/`$` break at them in multi-line mode
// and `$` is the very end otherwise, case-insensitive letters become classes of the letters
// ECMAScript's canonicalisation treats as equal (never folding non-ASCII into ASCII), a class
// `[]` matches nothing, and escapes PCRE2 reads as something else (`\v`, `\z`, `\e`, ...) mean
// what they mean in ECMAScript. `\w`, `\d` and `\b` stay ASCII. A character outside the Basic
// Multilingual Plane is matched as one character, as PCRE2 sees it.
namespace EcmaPattern {

enum class Flag {
  None = 0x0,
  IgnoreCase = 0x1,
  Multiline = 0x2,
  DotAll = 0x4,   // ECMAScript's "s" flag
  Unicode = 0x8,  // ECMAScript's "u" flag: `\u{...}` escapes, simple case folding
};
Q_DECLARE_FLAGS(Flags, Flag)

QRegularExpression compile(const QString& pattern, Flags flags = Flag::None);

// The PCRE2 source `compile` hands to QRegularExpression; for tests and diagnostics.
QString translate(const QString& pattern, Flags flags = Flag::None);

}  // namespace EcmaPattern

Q_DECLARE_OPERATORS_FOR_FLAGS(EcmaPattern::Flags)
