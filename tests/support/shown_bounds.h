#pragma once
// Whether every view in a widget tree holds only what its box can show: each label, button, combo
// item, line field, read-only text box, tooltip and window title no more text than its lines hold
// (the ellipsis aside; a text box the user writes in holds what they wrote),
// each header section and cell in sight of an item view no more than its line holds, each header
// and cell a painted table draws no wider than its column,
// no widget but a scroll area's content wider than the widest screen,
// each combo box no more items than its list shows plus a margin, each scroll area that does not
// scroll sideways nothing wider than its view, and each scroll area no more built widgets beyond its
// view than a margin. A view added tomorrow is walked with the rest.
#include <QStringList>
#include <gtest/gtest.h>

class QWidget;

namespace ShownBounds {

// Widgets a scrolled content may keep built further than a view from the one in sight: the
// application's own rows of a long sheet, never a list that grows with the server's data.
constexpr int kBuiltBeyondView = 400;
// Items a combo box may hold beyond those its open list shows.
constexpr int kComboMargin = 20;

// What in the tree under `root` holds more than its box shows, one line each; empty when none.
QStringList faultsIn(const QWidget* root);
// The same as an assertion, printing a dozen faults at most.
::testing::AssertionResult boundedIn(const QWidget* root);

// Texts that cost a view the most for their size: a run of emoji, a 200,000-letter word, a letter
// under 100,000 marks and right-to-left words.
QStringList hostileTexts();

}  // namespace ShownBounds
