#pragma once
// The constant tables of the main screen: waiting phrases and mascot sequences of a chat turn, the
// speaking choreography's topic states, the idle reactions, the tap states and the movement
// reactions. Pure functions of their inputs.
#include "models/mascot_records.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// One row of the idle-reaction table.
struct AutonomousReactionSpec {
  MascotState state;
  std::array<QString, 2> texts;
  int minMs;
  int maxMs;
};

// What the mascot says and shows for a movement: (status text, spoken text).
struct MascotMovementReaction {
  QString statusText;
  QString spokenText;
};

namespace MainScreenTables {

// Five waiting phrases; the two last ones follow the question's topic.
QStringList processingPhrases(const QString& text, const QString& company, const QString& establishment);
// [first state from the question's words or situation, thinking, searching, analyzing].
QList<MascotState> processingStateSequence(const QString& text, const QString& situation);
// The state the speaking choreography alternates with speaking for a situation.
MascotState choreographyTopicState(const QString& situation);

const QList<AutonomousReactionSpec>& autonomousReactions();
const QList<MascotState>& tapStates();
bool isSeasonal(MascotState state);
MascotMovementReaction movementReaction(MascotState state, const QString& company, const QString& establishment);

}  // namespace MainScreenTables
