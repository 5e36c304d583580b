#include "widgets/team/team_chat_timeline.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

#include "services/team/team_workspace_rules.h"
#include "widgets/common/ixa_progress_spinner.h"
#include "widgets/mascot/ixa_resting_eyes_avatar.h"
#include "widgets/team/team_message_bubble.h"

namespace Rules = TeamWorkspaceRules;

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
  const QList<const Json*>& messages = _state.messages;
  const QColor accent = _state.bubbles.eyes.color;
  if (_state.loading && messages.isEmpty()) {
    _column->addStretch(1);
    _column->addWidget(new IxaProgressSpinner(28, 3, accent), 0, Qt::AlignCenter);
    _column->addStretch(1);
  } else if (messages.isEmpty() && !_state.sending) {
    _column->addStretch(1);
    _column->addWidget(_emptyState(), 0, Qt::AlignCenter);
    _column->addStretch(1);
  } else {
    _column->addStretch(1);
    _firstBuilt = int(messages.size());
    _buildFrom(std::max(0, int(messages.size()) - std::max(built, kBatch)));
    if (_state.sending) _column->addWidget(_workingBubble());
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TeamChatTimeline::_onScrolled);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &TeamChatTimeline::_onRangeChanged);
  }
  setWidget(content);
}

void TeamChatTimeline::_buildFrom(int first) {
  // Older bubbles go between the top stretch and the ones already built.
  for (int index = first; index < _firstBuilt; ++index)
    _column->insertWidget(1 + index - first,
                          new TeamMessageBubble(_state.bubbles, std::shared_ptr<const Json>(_state.overview, _state.messages[index]),
                                                _palette));
  _firstBuilt = first;
}

void TeamChatTimeline::_onScrolled(int value) {
  if (_firstBuilt == 0 || _keepFromBottom || value > kBuildMargin || _scroll) return;
  _keepFromBottom = verticalScrollBar()->maximum() - value;
  _buildFrom(std::max(0, _firstBuilt - kBatch));
}

void TeamChatTimeline::_onRangeChanged(int, int maximum) {
  // The reader stays on the message they were reading while older ones appear above it.
  if (const std::optional<int> keep = std::exchange(_keepFromBottom, std::nullopt)) verticalScrollBar()->setValue(maximum - *keep);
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
  _buildFrom(std::max(0, _firstBuilt - kBatch));
  QTimer::singleShot(0, this, &TeamChatTimeline::_fillViewport);
}

int TeamChatTimeline::_contentHeight() const {
  const QWidget* content = widget();
  if (!content) return 0;
  return content->hasHeightForWidth() ? content->heightForWidth(viewport()->width()) : content->sizeHint().height();
}

void TeamChatTimeline::scrollToEnd() {
  QPointer<TeamChatTimeline> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    QScrollBar* bar = self->verticalScrollBar();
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
    connect(animation, &QVariantAnimation::finished, bar, [bar] { bar->setValue(bar->maximum()); });
    self->_scroll = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
  });
}

void TeamChatTimeline::showSendingTime(int seconds, int phraseIndex) {
  _state.sendingSeconds = seconds;
  _state.sendingPhraseIndex = phraseIndex;
  if (_elapsed) _elapsed->setText(Rules::elapsedLabel(seconds));
  if (_phrase) _phrase->setText(workingPhrase(_state.sendingInvokesIxa, phraseIndex));
}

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
