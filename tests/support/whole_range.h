#pragma once
// A draw from the whole of [min, max) at any generation size. gen::inRange narrows with the size, so
// inside a short list (a resize to 12 or so) it would only ever reach the range's first tenth.
#include <rapidcheck.h>

template <typename T>
rc::Gen<T> wholeRange(T min, T max) {
  return rc::gen::resize(rc::kNominalSize, rc::gen::inRange(min, max));
}
