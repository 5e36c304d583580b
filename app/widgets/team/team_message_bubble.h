#pragma once
// One message of the team chat: avatar, header with the reaction, task and credit chips, the
// assistant's work trace, the text, the payload card and the reactions under it.
#include <QWidget>
#include <memory>

#include "core/json.h"
#include "widgets/team/team_palette.h"
#include "widgets/team/team_view_inputs.h"

class QVBoxLayout;

class TeamMessageBubble : public QWidget {
  Q_OBJECT

 public:
  // `shared` is the message, shared with the overview it belongs to: a message of megabytes is never copied
  // for the bubble or for each of its buttons.
  TeamMessageBubble(TeamBubbleContext context, std::shared_ptr<const Json> shared, const TeamPalette& palette,
                    QWidget* parent = nullptr);

  // The persona an assistant message speaks as: its own, else the active one, corrected by the
  // words of its sender's name and role.
  static QString personaOf(const Json& message, const QString& activePersona);
  static QString initialsOf(const QString& senderName);

  // The body's text width (the bubble's widest less its margins) and the letters a line of it holds
  // on average.
  static constexpr int kBodyWidth = 536;
  static constexpr qsizetype kLettersPerLine = 75;
  // The sender's name, "Equipo" when the message names none.
  static QString senderNameOf(const Json& message);

  qint64 messageId() const { return _id; }
  // Whether a bubble built now for `message` would look like this one: same record, same eyes and
  // reaction key, same answers about the message (mine, confirming, trace, text shown).
  bool drawsAs(const Json& message, const TeamBubbleContext& context) const;
  // Takes an equal record from a newer overview, so the older one is not kept alive for it.
  void rebind(TeamBubbleContext context, std::shared_ptr<const Json> shared);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QWidget* _header(QWidget* bubble, bool isIxa, bool mine, const QColor& headerColor);
  QWidget* _workTrace(const Json& payload, const QColor& personaColor);
  QWidget* _reactionRow(const Json& reactions, bool mine);
  void _addBody(QVBoxLayout* inside, const QColor& color);
  void _showReactionSheet();
  // What the bubble was built from besides its record and palette.
  struct Answers {
    bool mine = false;
    bool confirming = false;
    bool traceExpanded = false;
    qsizetype shownLength = 0;
    bool operator==(const Answers& other) const = default;
  };
  static Answers answersFor(const Json& message, const TeamBubbleContext& context);

  TeamBubbleContext _context;
  std::shared_ptr<const Json> _message;
  TeamPalette _palette;
  qint64 _id = 0;
  Answers _answers;
};
