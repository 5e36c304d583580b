#pragma once
// The stand-in's recent charges for the credits overview: questions, a chart, an action and the
// entries the history sheet leaves out (a received document, a PDF note, a free entry).
#include "core/json.h"

class StandInCredits {
 public:
  static Json history();
};
