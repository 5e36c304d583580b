#pragma once
// A chat message's payload read into the rows of its card: the heading, the lines, the buttons and
// the report footer, each with the action a tap runs. Pure, so the card's content is tested
// without drawing it; TeamPayloadCardView draws it.
#include <QColor>
#include <QList>
#include <QString>
#include <optional>

#include "core/json.h"

struct TeamCardAction {
  enum class Kind { none, send, confirmVoucher, cancelVoucher, setTaskStatus, openBoard, openUrl, whatsapp, copy };
  Kind kind = Kind::none;
  // send, whatsapp, copy: the text; setTaskStatus: the status; openBoard: the tab; openUrl: the URL.
  QString value;
  qint64 id = 0;  // setTaskStatus: the task
};

struct TeamCardRow {
  QString text;
  QString trailing;
  QColor color;  // invalid: the theme's text colour
  bool struck = false;
  std::optional<double> bar;  // filled share of a bar under the row
  TeamCardAction action;
  QString chip;  // a small button at the end of the row, running `chipAction`
  TeamCardAction chipAction;
};

struct TeamCardButton {
  QString label;
  QColor color;
  TeamCardAction action;
};

struct TeamPayloadCard {
  QString type;  // the card type drawn; "report" for the footer alone; empty for nothing
  QColor tint;
  bool tintedFill = false;  // filled with the tint instead of the neutral base
  QString heading;
  QString headingTrailing;
  QString subheading;
  QString badge;
  QList<TeamCardRow> rows;
  QString body;  // a framed block of text
  QString strip;
  QColor stripColor;
  QList<TeamCardButton> buttons;
  QString footerTitle;
  QList<TeamCardButton> footerButtons;

  bool isEmpty() const { return type.isEmpty(); }
};

// `cardColour` is the persona colour of an assistant message, the accent for a person's.
TeamPayloadCard buildTeamPayloadCard(const Json& payload, const QColor& cardColour);
