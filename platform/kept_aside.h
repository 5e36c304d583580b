#pragma once
// A file that cannot be read is moved beside its place under a free name, never written over, so
// what it still holds can be recovered.
#include <QString>

#include <optional>

namespace KeptAside {
// Moves the file at `path` to "<path>.damaged" (or "<path>.damaged-2", ... when taken) and
// returns where it went; nullopt when it could not be moved, and then it is left untouched.
std::optional<QString> move(const QString& path);
// Where the folder that holds `path` is, written as the system writes paths, for telling the user
// where a copy went: a folder's name alone does not say where to look for it.
QString folderPath(const QString& path);
}  // namespace KeptAside
