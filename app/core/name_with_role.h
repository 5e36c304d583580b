#pragma once
// A person named together with their role, as every view that shows the two writes it: a blank
// role is left out, never shown as "Luis ()" or a line that starts with its separator.
#include <QString>

namespace NameWithRole {

// "Luis (Cajero)", or "Luis" when the role is blank.
QString joined(const QString& name, const QString& role);
// The line under a name: the role, then " · " and `extra` ("Cajero · Acceso permanente"); a blank
// part is left out, and nothing at all when both are.
QString line(const QString& role, const QString& extra = {});

}  // namespace NameWithRole
