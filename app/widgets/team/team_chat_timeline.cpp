/*
 * Turns a timeline state into a scrolling column of message bubbles and keeps that column in step
 * with later states. Every build goes through _fill or _reconcile, and _buildFrom then extends the
 * list upwards as scrolling or a half-empty view asks for more. These methods share one layout
 * rule: slot 0 of _column is a stretch, so the bubble of message i sits in slot 1 + i -
 * _firstBuilt. The scroll bar's signals drive the rest: a value change may add older messages, and
 * the range change that follows puts the view back where it was.
 */
#include "widgets/team/team_chat_timeline.h"

#include <QApplication>
#include <QFrame>
#include <QHash>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

#include "services/team/team_catalogues.h"
#include "services/team/team_workspace_rules.h"
#include "widgets/common/ixa_progress_spinner.h"
#include "widgets/mascot/ixa_resting_eyes_avatar.h"
#include "widgets/team/team_message_bubble.h"

namespace Rules = TeamWorkspaceRules;

namespace {
// Pixels from the bottom that still count as reading the newest message.
constexpr int kEndSlack = 4;
}  // namespace

// The index wraps round the three phrases, so a caller can keep counting up: 4 % 3 is 1, the
// second phrase. It must not be negative, because the remainder would then be negative too and
// fall outside the list.
QString TeamChatTimeline::workingPhrase(bool invokesIxa, int phraseIndex) {
  if (!invokesIxa) return QStringLiteral("Enviando mensaje al equipo...");
  static const QStringList phrases = {QStringLiteral("Consultando cuentas, comprobantes y reglas de la sede en vivo..."),
                                      QStringLiteral("Auditando validaciones SUNAT, IGV 18% y consistencia de caja..."),
                                      QStringLiteral("Consolidando respuesta verificada y entregables para tu equipo...")};
  return phrases[phraseIndex % 3];
}

TeamChatTimeline::TeamChatTimeline(TeamTimelineState state, const TeamPalette& palette, int built, QWidget* parent)
    : QScrollArea(parent), _state(std::move(state)), _palette(palette) {
  setObjectName(QStringLiteral("teamChatTimeline"));
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setStyleSheet(TeamUi::scrollAreaStyle());
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("teamChatContent"));
  content->setStyleSheet(QStringLiteral("QWidget#teamChatContent{background:transparent;}"));
  _column = new QVBoxLayout(content);
  _column->setContentsMargins(12, 10, 12, 10);
  _column->setSpacing(6);
  setWidget(content);
  // The column is filled before the scroll bar's signals are connected, so both slots find _column
  // and _firstBuilt already set.
  _fill(built);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TeamChatTimeline::_onScrolled);
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &TeamChatTimeline::_onRangeChanged);
}

// The spinner needs an empty list, so reloading a channel that already has messages leaves them in
// view. A first message being sent counts as a list even with no messages yet, which gives the
// working bubble a place to appear.
TeamChatTimeline::Shows TeamChatTimeline::showsFor(const TeamTimelineState& state) {
  if (state.loading && state.messages.isEmpty()) return Shows::spinner;
  return state.messages.isEmpty() && !state.sending ? Shows::empty : Shows::list;
}

void TeamChatTimeline::_fill(int built) {
  _shows = showsFor(_state);
  // This stretch takes up the spare height above the bubbles, so a short conversation rests at the
  // bottom. The spinner and the empty state add a second stretch below themselves, which centres
  // them instead.
  _column->addStretch(1);
  if (_shows == Shows::spinner) {
    _column->addWidget(new IxaProgressSpinner(28, 3, _state.bubbles.eyes.color), 0, Qt::AlignCenter);
    _column->addStretch(1);
  } else if (_shows == Shows::empty) {
    _column->addWidget(_emptyState(), 0, Qt::AlignCenter);
    _column->addStretch(1);
  } else {
    const int count = int(_state.messages.size());
    // Setting _firstBuilt to the count says that nothing is built yet; _buildFrom uses it as its
    // upper bound and would create no bubble if it stayed 0. With 40 messages and built 0, the
    // call starts at 25 and makes bubbles for 25 to 39; with built 30 it starts at 10.
    _firstBuilt = count;
    _buildFrom(std::max(0, count - std::max(built, kBatch)));
    if (_state.sending) _addWorkingBubble();
  }
}

// The scroll position, the built count and the first shown id are read before _state is replaced,
// because builtCount() subtracts _firstBuilt from the old message count. A change to or from the
// spinner or empty state rebuilds the column; a list followed by a list is reconciled.
void TeamChatTimeline::refresh(TeamTimelineState state) {
  const QScrollBar* bar = verticalScrollBar();
  const bool atEnd = bar->value() >= bar->maximum() - kEndSlack;
  const int built = builtCount();
  const std::optional<qint64> firstShownId =
      _bubbles.isEmpty() ? std::nullopt : std::optional(_bubbles.first()->messageId());
  _state = std::move(state);
  if (_shows != Shows::list || showsFor(_state) != Shows::list) {
    // The pointers are dropped before the loop deletes the widgets they refer to. takeAt hands
    // over the layout item, so both it and its widget are deleted here; for a stretch, widget() is
    // null and the delete does nothing.
    _bubbles.clear();
    _working = nullptr;
    _elapsed = _phrase = nullptr;
    _firstBuilt = 0;
    while (QLayoutItem* item = _column->takeAt(0)) {
      delete item->widget();
      delete item;
    }
    _fill(0);
    return;
  }
  const int count = int(_state.messages.size());
  const int newestBatch = std::max(0, count - kBatch);
  int first = newestBatch;
  if (!atEnd) {
    // Back in the history: from the message the reader's view began with, as far as it is still there.
    first = std::max(0, count - std::max(built, kBatch));
    if (firstShownId)
      for (int index = 0; index < count; ++index)
        if (TeamCatalogues::idOf(*_state.messages[index]) == *firstShownId) {
          // Take 40 messages with 30 built, so the view begins at index 10. When one more arrives,
          // counting back 30 from 41 would begin at 11 and lose the top message, but finding its
          // id gives 10 again. The min keeps at least a full batch when that message now lies
          // among the newest 15.
          first = std::min(index, newestBatch);
          break;
        }
  }
  _reconcile(first);
}

TeamMessageBubble* TeamChatTimeline::_bubbleFor(int index) {
  // The shared pointer owns the overview but points at one message, so the overview stays alive as
  // long as the bubble holds the pointer.
  return new TeamMessageBubble(_state.bubbles, std::shared_ptr<const Json>(_state.overview, _state.messages[index]), _palette, widget());
}

void TeamChatTimeline::_reconcile(int first) {
  if (_working) {
    delete _working;
    _working = nullptr;
    _elapsed = _phrase = nullptr;
  }
  QHash<qint64, TeamMessageBubble*> kept;
  QList<TeamMessageBubble*> spare;
  for (TeamMessageBubble* bubble : std::as_const(_bubbles)) {
    // If two bubbles carry the same id, the first is kept for reuse and the others are deleted
    // below.
    if (kept.contains(bubble->messageId()))
      spare.append(bubble);
    else
      kept.insert(bubble->messageId(), bubble);
  }
  QList<TeamMessageBubble*> shown;
  for (int index = first; index < int(_state.messages.size()); ++index) {
    const Json& message = *_state.messages[index];
    // take() also removes the entry, so one bubble cannot be used for two messages, and it yields
    // null when the id has no bubble. A bubble found but no longer drawing the same goes to spare
    // and is replaced by a new one.
    TeamMessageBubble* bubble = kept.take(TeamCatalogues::idOf(message));
    if (bubble && bubble->drawsAs(message, _state.bubbles)) {
      bubble->rebind(_state.bubbles, std::shared_ptr<const Json>(_state.overview, &message));
    } else {
      if (bubble) spare.append(bubble);
      bubble = _bubbleFor(index);
    }
    shown.append(bubble);
  }
  spare.append(kept.values());
  // Deleting a widget also takes it out of its layout, so this must come before the placing loop,
  // which counts slots. With A and C kept and B new between them, slot 2 holds C, B is inserted
  // there, and C is then found in slot 3 and left alone.
  qDeleteAll(spare);
  // Below the top stretch, in the messages' order; bubbles already in place stay untouched.
  for (int at = 0; at < shown.size(); ++at) {
    const QLayoutItem* item = _column->itemAt(1 + at);
    if (item && item->widget() == shown[at]) continue;
    _column->removeWidget(shown[at]);
    _column->insertWidget(1 + at, shown[at]);
  }
  _bubbles = std::move(shown);
  _firstBuilt = first;
  if (_state.sending) _addWorkingBubble();
  _orderFocus();
}

void TeamChatTimeline::_orderFocus() {
  // Marked once: a bubble kept across a refresh holds controls already taken from Tab.
  static const char* const kInChat = "ixaChatControl";
  // The list is made afresh on each call, since older bubbles join at the front and a refresh can
  // drop some from the middle. Each bubble comes before its own descendants, and a widget with a
  // focus proxy is passed over because its focus would go elsewhere.
  _controls.clear();
  for (TeamMessageBubble* bubble : std::as_const(_bubbles)) {
    QList<QWidget*> controls{bubble};
    controls += bubble->findChildren<QWidget*>();
    for (QWidget* control : std::as_const(controls)) {
      if (control->focusProxy() || !((control->focusPolicy() & Qt::TabFocus) || control->property(kInChat).toBool())) continue;
      control->setProperty(kInChat, true);
      // A button moves the keys on Left and Right itself, to the page's next stop, out of the chat.
      control->installEventFilter(this);
      // Only Tab is taken: a button a press must not take the keys from the typing keeps taking none.
      control->setFocusPolicy(Qt::FocusPolicy(control->focusPolicy() & ~Qt::TabFocus));
      _controls.append(control);
    }
  }
}

// Hidden, disabled and deleted controls are passed over, the last being why the list holds
// QPointers. At either end the step returns true without moving: with three controls, Down on the
// last gives 3, out of range, and the key is still consumed so that focus stays in the chat.
bool TeamChatTimeline::_stepFocus(bool down) {
  QList<QWidget*> shown;
  for (const QPointer<QWidget>& control : std::as_const(_controls))
    if (control && control->isVisibleTo(this) && control->isEnabled()) shown.append(control);
  if (shown.isEmpty()) return false;
  // From the chat itself, Up starts at the newest message, in sight; Down at the oldest built.
  const qsizetype at = shown.indexOf(QApplication::focusWidget());
  const qsizetype to = at < 0 ? (down ? 0 : shown.size() - 1) : at + (down ? 1 : -1);
  if (to < 0 || to >= shown.size()) return true;
  shown[to]->setFocus(Qt::TabFocusReason);
  ensureWidgetVisible(shown[to]);
  return true;
}

bool TeamChatTimeline::_arrowStep(const QKeyEvent* event) {
  const int key = event->key();
  const bool down = key == Qt::Key_Down || key == Qt::Key_Right;
  // The order of the tests matters: _stepFocus moves the focus, so it runs only once the key and
  // its modifiers have qualified. Shift+Down therefore moves nothing and goes on to its usual
  // handler.
  return (down || key == Qt::Key_Up || key == Qt::Key_Left) && event->modifiers() == Qt::NoModifier && _stepFocus(down);
}

bool TeamChatTimeline::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && _arrowStep(static_cast<QKeyEvent*>(event))) return true;
  return QScrollArea::eventFilter(watched, event);
}

void TeamChatTimeline::keyPressEvent(QKeyEvent* event) {
  if (!_arrowStep(event)) QScrollArea::keyPressEvent(event);
}

bool TeamChatTimeline::focusNextPrevChild(bool next) {
  // The base class looks for the next stop from the widget that has focus, not from this one, so
  // the chat takes the focus first.
  if (QWidget* focused = QApplication::focusWidget(); focused && focused != this && isAncestorOf(focused)) setFocus(Qt::OtherFocusReason);
  // Not the scroll area's own: it would bring the last control into sight, away from the newest.
  return QWidget::focusNextPrevChild(next);
}

// With first 10 and _firstBuilt 25, message 10 goes into slot 1 and message 24 into slot 15,
// pushing the bubble of message 25 to slot 16. Equal values insert nothing.
void TeamChatTimeline::_buildFrom(int first) {
  // Older bubbles go between the top stretch and the ones already built.
  QList<TeamMessageBubble*> older;
  for (int index = first; index < _firstBuilt; ++index) {
    older.append(_bubbleFor(index));
    _column->insertWidget(1 + index - first, older.last());
  }
  _bubbles = older + _bubbles;
  _firstBuilt = first;
  _orderFocus();
}

void TeamChatTimeline::_addWorkingBubble() {
  _working = _workingBubble();
  _column->addWidget(_working);
}

// Movement during a scroll to the end says nothing about where the reader wants to be, so
// _followsEnd is left alone then. No batch is built when the oldest message is already there,
// while an earlier batch still awaits its range change, or while the animation exists. The
// distance is measured before building: at value 300 of 2000 it is 1700.
void TeamChatTimeline::_onScrolled(int value) {
  if (!_scrollingToEnd) _followsEnd = value >= verticalScrollBar()->maximum() - kEndSlack;
  if (_firstBuilt == 0 || _keepFromBottom || value > kBuildMargin || _scroll) return;
  _keepFromBottom = verticalScrollBar()->maximum() - value;
  _buildFrom(std::max(0, _firstBuilt - kBatch));
}

// A kept distance of 1700 with a new maximum of 3500 puts the bar at 1800. The distance is cleared
// before setValue, whose signal runs _onScrolled, so that a view still near the top can ask for
// another batch. A maximum of 0 means the content fits, and filling waits for the event loop
// rather than building during a layout pass.
void TeamChatTimeline::_onRangeChanged(int, int maximum) {
  // The reader stays on the message they were reading while older ones appear above it.
  if (const std::optional<int> keep = std::exchange(_keepFromBottom, std::nullopt)) verticalScrollBar()->setValue(maximum - *keep);
  else if (_followsEnd && !_scrollingToEnd) verticalScrollBar()->setValue(maximum);
  if (maximum == 0) QTimer::singleShot(0, this, &TeamChatTimeline::_fillViewport);
}

void TeamChatTimeline::showEvent(QShowEvent* event) {
  QScrollArea::showEvent(event);
  QTimer::singleShot(0, this, &TeamChatTimeline::_fillViewport);
}

void TeamChatTimeline::_fillViewport() {
  // Bubbles too few to scroll leave no way up: older ones are built until the view is full. The
  // height is asked of the content itself: the scroll range lags until the next layout pass.
  if (_firstBuilt == 0 || !isVisible() || _contentHeight() > viewport()->height()) return;
  // Each pass adds one batch and queues the next check, so 40 messages go from 25 to 10 to 0,
  // where the test above ends the chain.
  _buildFrom(std::max(0, _firstBuilt - kBatch));
  QTimer::singleShot(0, this, &TeamChatTimeline::_fillViewport);
}

int TeamChatTimeline::_contentHeight() const {
  const QWidget* content = widget();
  if (!content) return 0;
  // Wrapped text gets taller as the view gets narrower, so the height is taken for the viewport's
  // width when the content supports it.
  return content->hasHeightForWidth() ? content->heightForWidth(viewport()->width()) : content->sizeHint().height();
}

// The flag is raised at once, before the queued start, so a range change in between does not jump
// to the end and spoil the easing.
void TeamChatTimeline::scrollToEnd() {
  _scrollingToEnd = true;
  QPointer<TeamChatTimeline> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    QScrollBar* bar = self->verticalScrollBar();
    // Stopping an animation midway does not emit finished, so _scrollingToEnd stays set for the
    // new one, which clears it when it ends.
    if (self->_scroll) self->_scroll->stop();
    auto* animation = new QVariantAnimation(self);
    animation->setDuration(kScrollMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    const int from = bar->value();
    // The end is read at each frame: content still being laid out moves it.
    connect(animation, &QVariantAnimation::valueChanged, bar, [bar, from](const QVariant& progress) {
      bar->setValue(from + int(std::lround((bar->maximum() - from) * progress.toDouble())));
    });
    connect(animation, &QVariantAnimation::finished, self, [self, bar] {
      bar->setValue(bar->maximum());
      self->_scrollingToEnd = false;
      self->_followsEnd = true;
    });
    self->_scroll = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
  });
}

// The values are stored as well as shown, so a working bubble rebuilt by a refresh-free path
// starts from the current time. Both labels are null when there is no working bubble, and a plain
// send has no elapsed label.
void TeamChatTimeline::showSendingTime(int seconds, int phraseIndex) {
  _state.sendingSeconds = seconds;
  _state.sendingPhraseIndex = phraseIndex;
  if (_elapsed) _elapsed->setText(Rules::elapsedLabel(seconds));
  if (_phrase) _phrase->setText(workingPhrase(_state.sendingInvokesIxa, phraseIndex));
}

// Besides returning the bubble, this sets _phrase, and _elapsed for an @ixa send. They are
// children of the returned widget, so whoever deletes it must null them too.
QWidget* TeamChatTimeline::_workingBubble() {
  const TeamEyes& eyes = _state.bubbles.eyes;
  const QColor accent = eyes.color;
  const bool ixa = _state.sendingInvokesIxa;
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(4, 4, 4, 4);
  auto* avatar = new IxaRestingEyesAvatar(accent, 38, eyes.persona, eyes.glow, ixa ? QStringLiteral("dizzy") : eyes.expression, true);
  if (ixa) {
    QLabel* bulb = TeamUi::label(QStringLiteral("💡"), Qt::black, 8);
    bulb->setParent(avatar);
    bulb->setStyleSheet(QStringLiteral("background:#FBBF24;border-radius:7px;"));
    bulb->setFixedSize(14, 14);
    bulb->setAlignment(Qt::AlignCenter);
    // The bulb is in no layout, so it is placed by hand: 24 plus its 14 pixels reaches 38, the
    // avatar's lower right corner.
    bulb->move(24, 24);
  }
  row->addWidget(avatar, 0, Qt::AlignTop);
  QFrame* bubble = TeamUi::box(_palette.dark ? QColor(0x16, 0x26, 0x20) : QColor(Qt::white), accent, 14);
  auto* column = new QVBoxLayout(bubble);
  column->setContentsMargins(12, 8, 12, 8);
  if (ixa) {
    auto* line = new QHBoxLayout;
    line->addWidget(new IxaProgressSpinner(12, 2, accent));
    line->addWidget(TeamUi::label(QStringLiteral("⚡ @ixa trabajando en vivo"), accent, 11.5, 700));
    _elapsed = TeamUi::label(Rules::elapsedLabel(_state.sendingSeconds), _palette.muted, 11.5);
    line->addWidget(_elapsed);
    line->addStretch(1);
    column->addLayout(line);
  }
  _phrase = TeamUi::label(workingPhrase(ixa, _state.sendingPhraseIndex), _palette.text, 12.5, 400, true);
  column->addWidget(_phrase);
  row->addWidget(bubble);
  row->addStretch(1);
  return holder;
}

QWidget* TeamChatTimeline::_emptyState() {
  auto* holder = new QWidget;
  auto* column = new QVBoxLayout(holder);
  column->setSpacing(8);
  const TeamEyes& eyes = _state.bubbles.eyes;
  column->addWidget(new IxaRestingEyesAvatar(eyes.color, 54, eyes.persona, eyes.glow, eyes.expression, true), 0, Qt::AlignCenter);
  QLabel* title = TeamUi::label(QStringLiteral("Conversación limpia y lista"), _palette.text, 16, 800);
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  QLabel* line = TeamUi::label(
      _state.groupInvokesIxa
          ? QStringLiteral("Escribe a tu equipo gratis (0 cr.) o menciona a @ixa para consultar o gestionar en vivo.")
          : QStringLiteral("Canal de coordinación directa entre personas de tu equipo (0 cr.)."),
      _palette.muted, 12.5, 400, true);
  line->setAlignment(Qt::AlignCenter);
  column->addWidget(line);
  return holder;
}
