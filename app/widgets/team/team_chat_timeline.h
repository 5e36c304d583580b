#pragma once
// The team chat's timeline: the messages of the active group, the working bubble while a send is
// out, a spinner while the first messages load, or the empty state. Bubbles are built for the
// newest messages first and for older ones as the reader scrolls up to them, so a long channel
// costs what is on screen. A refresh keeps the bubbles whose message and look did not change.
// The chat is one stop for Tab; the arrows walk its messages' controls in reading order.
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <optional>

#include "core/json.h"
#include "widgets/team/team_palette.h"
#include "widgets/team/team_view_inputs.h"

class QLabel;
class TeamMessageBubble;
class QVBoxLayout;
class QVariantAnimation;

class TeamChatTimeline : public QScrollArea {
  Q_OBJECT

 public:
  // Messages built at a time, newest first.
  static constexpr int kBatch = 15;
  // Scrolling closer than this to the top builds the next older batch.
  static constexpr int kBuildMargin = 400;
  static constexpr int kScrollMs = 260;

  // `built`: how many of the newest messages to build at once (a rebuild keeps what the reader had
  // scrolled back to); at least one batch.
  TeamChatTimeline(TeamTimelineState state, const TeamPalette& palette, int built = 0, QWidget* parent = nullptr);
  // Shows `state` with the same palette: a reader at the end sees the newest batch, one back in the
  // history keeps what they scrolled through. Bubbles are kept by message id while they would be
  // drawn the same; only new or changed messages get a bubble built.
  void refresh(TeamTimelineState state);
  // Scrolls to the end once the new content is laid out, easing over 260 ms.
  void scrollToEnd();
  int builtCount() const { return int(_state.messages.size()) - _firstBuilt; }
  // The sending clock ticked: only the working bubble changes.
  void showSendingTime(int seconds, int phraseIndex);

  // "Consultando…" and its two followers by phrase index; a plain send has one line.
  static QString workingPhrase(bool invokesIxa, int phraseIndex);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // From a control of a message, Tab and Backtab go on from the chat's own place.
  bool focusNextPrevChild(bool next) override;

 private:
  enum class Shows { spinner, empty, list };
  static Shows showsFor(const TeamTimelineState& state);
  void _fill(int built);
  void _buildFrom(int first);
  TeamMessageBubble* _bubbleFor(int index);
  // Shows messages from `first` on, keeping every bubble that would be drawn the same.
  void _reconcile(int first);
  void _addWorkingBubble();
  void _onScrolled(int value);
  void _onRangeChanged(int minimum, int maximum);
  void _fillViewport();
  // The bubbles' controls, in reading order whenever they were built, leave Tab to the arrows.
  void _orderFocus();
  // Gives the keys to the next control of the chat below (or above) the one holding them; false
  // when the chat has none.
  bool _stepFocus(bool down);
  // Steps for an unmodified arrow key, down for Down and Right; false for any other key or when the
  // chat has no control.
  bool _arrowStep(const QKeyEvent* event);
  int _contentHeight() const;
  QWidget* _workingBubble();
  QWidget* _emptyState();

  TeamTimelineState _state;
  TeamPalette _palette;
  Shows _shows = Shows::spinner;
  int _firstBuilt = 0;
  // The bubbles in the column, top to bottom: messages from _firstBuilt on.
  QList<TeamMessageBubble*> _bubbles;
  // Their controls the arrows walk, top to bottom.
  QList<QPointer<QWidget>> _controls;
  QWidget* _working = nullptr;
  QVBoxLayout* _column = nullptr;
  QLabel* _elapsed = nullptr;
  QLabel* _phrase = nullptr;
  // Distance from the bottom to keep while older bubbles are inserted above.
  std::optional<int> _keepFromBottom;
  // The reader is at the newest message: content that grows or is laid out late keeps them there.
  bool _followsEnd = true;
  // A scroll to the end asked for and not yet over: it moves the view itself.
  bool _scrollingToEnd = false;
  QPointer<QVariantAnimation> _scroll;
};
