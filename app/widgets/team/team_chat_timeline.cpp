#include "widgets/team/team_chat_timeline.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "screens/team/team_workspace_controller.h"
#include "screens/team/team_workspace_rules.h"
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

TeamChatTimeline::TeamChatTimeline(TeamWorkspaceController* controller, const TeamPalette& palette, QWidget* parent)
    : QScrollArea(parent), _controller(controller), _palette(palette) {
  setObjectName(QStringLiteral("teamChatTimeline"));
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
  auto* content = new QWidget;
  content->setStyleSheet(QStringLiteral("background:transparent;"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(12, 10, 12, 10);
  column->setSpacing(6);
  const QList<Json> messages = Rules::messagesOf(controller->resolvedOverview());
  const QColor accent = controller->headerEyeColor();
  if (controller->isLoading() && messages.isEmpty()) {
    column->addStretch(1);
    column->addWidget(new IxaProgressSpinner(28, 3, accent), 0, Qt::AlignCenter);
    column->addStretch(1);
  } else if (messages.isEmpty() && !controller->isSending()) {
    column->addStretch(1);
    column->addWidget(_emptyState(), 0, Qt::AlignCenter);
    column->addStretch(1);
  } else {
    column->addStretch(1);
    for (const Json& message : messages) column->addWidget(new TeamMessageBubble(controller, message, palette));
    if (controller->isSending()) column->addWidget(_workingBubble());
  }
  setWidget(content);
}

void TeamChatTimeline::scrollToEnd() {
  QPointer<TeamChatTimeline> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self) self->verticalScrollBar()->setValue(self->verticalScrollBar()->maximum());
  });
}

QWidget* TeamChatTimeline::_workingBubble() {
  const QColor accent = _controller->headerEyeColor();
  const bool ixa = _controller->sendingInvokesIxa();
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(4, 4, 4, 4);
  auto* avatar = new IxaRestingEyesAvatar(accent, 38, _controller->activePersona(), _controller->headerEyeGlow(),
                                          ixa ? QStringLiteral("dizzy") : _controller->headerEyeExpression(), true);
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
    line->addWidget(TeamUi::label(Rules::elapsedLabel(_controller->sendingSeconds()), _palette.muted, 11.5));
    line->addStretch(1);
    column->addLayout(line);
  }
  column->addWidget(TeamUi::label(workingPhrase(ixa, _controller->sendingPhraseIndex()), _palette.text, 12.5, 400, true));
  row->addWidget(bubble);
  row->addStretch(1);
  return holder;
}

QWidget* TeamChatTimeline::_emptyState() {
  auto* holder = new QWidget;
  auto* column = new QVBoxLayout(holder);
  column->setSpacing(8);
  column->addWidget(new IxaRestingEyesAvatar(_controller->headerEyeColor(), 54, _controller->activePersona(),
                                             _controller->headerEyeGlow(), _controller->headerEyeExpression(), true),
                    0, Qt::AlignCenter);
  QLabel* title = TeamUi::label(QStringLiteral("Conversación limpia y lista"), _palette.text, 16, 800);
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  QLabel* line = TeamUi::label(
      _controller->activeGroupHasCap(QStringLiteral("invoke_ixa"))
          ? QStringLiteral("Escribe a tu equipo gratis (0 cr.) o menciona a @ixa para consultar o gestionar en vivo.")
          : QStringLiteral("Canal de coordinación directa entre personas de tu equipo (0 cr.)."),
      _palette.muted, 12.5, 400, true);
  line->setAlignment(Qt::AlignCenter);
  column->addWidget(line);
  return holder;
}
