#pragma once
// Which eyes a frame shows: "bean" (the figure's own 3D eyes), "wink" (a 3D left eye and a flat
// right one) or the name of a flat glyph expression.
#include "mascot/mascot_painter_fields.h"

QString resolvedOledExpression(const MascotPainterFields& fields);
