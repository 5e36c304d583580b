#pragma once
// File names cut to what file systems take: 255 bytes of UTF-8 on Linux and 255 UTF-16 units on
// Windows, less the ".XXXXXX" a save adds to the copy it writes first beside the file. A name
// within that is left as it is; a longer one loses characters from the end of its stem, whole
// characters only (an accented letter or an emoji is never split), and keeps its ending.
#include <QString>

namespace FileNameFit {

// UTF-8 bytes: never fewer than UTF-16 units, so a name within it fits on both systems.
constexpr qsizetype kMaxBytes = 255 - 7;

// `stem` followed by `ending` ("_20250307_091502.xlsx", " (2).pdf"), the stem cut so the whole fits.
QString fitted(const QString& stem, const QString& ending);
// `name` with its extension kept.
QString fitted(const QString& name);
// What of `name` counts as its extension: from its last point, when that is short; else empty.
QString extension(const QString& name);

}  // namespace FileNameFit
