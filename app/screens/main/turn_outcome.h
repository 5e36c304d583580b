#pragma once
// What a chat turn did, read from its answer rather than from the words asked: the same order can
// be worded any way, and only the answer tells whether something was prepared or carried out.
#include "models/chat_message.h"

enum class TurnOutcome {
  // No answer from the server (offline, unreadable, a local greeting): nothing is known.
  unanswered,
  // Figures, tables or talk only, charged by the server as a question.
  plainAnswer,
  // Figures, tables or talk only, with no question's charge reported: it may still have acted.
  unproven,
  // A preview, a receipt, a form, a registration, or anything the server charged as an action.
  acted,
};

TurnOutcome turnOutcomeOf(const ChatMessage& reply);
