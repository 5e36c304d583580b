/*
 * Builds a clickable card from one team alert: an icon, a title line with a call to answer, the
 * sender, a short body and a close button. The constructor fixes the content, and just the group
 * id and the open callback are kept for later. A click on the card hands that id to the callback,
 * while the close button goes to the notification service instead. The card paints its own rounded
 * background beneath the child widgets.
 */
#include "screens/ixa_team_banner.h"

#include "core/text_bound.h"
#include "services/team/ixa_team_notification_service.h"
#include "theme/ixa_theme.h"
#include "widgets/common/ixa_elided_label.h"
#include "widgets/panel/panel_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace {

// The group's icon is whatever its admin typed: its square shows one symbol, the first character a
// reader sees as one; only its start is read.
QString firstSymbol(const QString& text) {
  const QStringView start = QStringView(text).left(TextBound::kLongestCharacter);
  QTextBoundaryFinder symbols(QTextBoundaryFinder::Grapheme, start.data(), start.size());
  const qsizetype end = symbols.toNextBoundary();
  // toNextBoundary() gives -1 when there is no further boundary, as with an empty text; the whole
  // start is then returned, which for an empty text is an empty string.
  return start.left(end > 0 ? end : start.size()).toString();
}

constexpr int kIconSize = 40;

// A teammate's text: one line cut with "…" where the banner ends.
QLabel* line(const QString& text, double size, int weight, const QString& color) {
  auto* label = new IxaElidedLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setFont(IxaTheme::font(size, weight));
  label->setStyleSheet(QStringLiteral("color:") + color + QLatin1Char(';'));
  // An explicit minimum width takes precedence over the label's minimum size hint in a layout, so
  // a long name can shrink and be cut rather than widen the banner.
  label->setMinimumWidth(10);
  return label;
}
}  // namespace

IxaTeamBanner::IxaTeamBanner(const IxaTeamIncomingAlert& alert, std::function<void(qint64)> onOpen, QWidget* parent)
    : QWidget(parent), _groupId(alert.groupId), _onOpen(std::move(onOpen)) {
  setObjectName(QStringLiteral("teamBanner"));
  setCursor(Qt::PointingHandCursor);
  setMaximumWidth(kMaxWidth);
  auto* icon = new QLabel;
  icon->setObjectName(QStringLiteral("bannerIcon"));
  icon->setTextFormat(Qt::PlainText);
  icon->setAlignment(Qt::AlignCenter);
  icon->setFixedSize(kIconSize, kIconSize);
  icon->setStyleSheet(QStringLiteral("background:rgba(0,229,255,0.14); border-radius:12px; font-size:20px;"));
  icon->setText(alert.isFromIxa() ? QStringLiteral("🤖") : firstSymbol(alert.iconEmoji));

  auto* top = new QHBoxLayout;
  auto* title = line(QStringLiteral("IXA Teams · ") + alert.groupName, 12, QFont::ExtraBold, QStringLiteral("#FFFFFF"));
  title->setObjectName(QStringLiteral("bannerTitle"));
  top->addWidget(title, 1);
  auto* reply = line(QStringLiteral("Responder →"), 11, QFont::Bold, QStringLiteral("#00E5FF"));
  // The title gives way to the call to answer, never the other way round.
  reply->setMinimumWidth(reply->sizeHint().width());
  top->addWidget(reply);
  auto* text = new QVBoxLayout;
  text->setSpacing(2);
  text->addLayout(top);
  auto* sender = line(alert.lastSender, 11.5, QFont::Bold, QStringLiteral("rgba(255,255,255,0.8)"));
  sender->setObjectName(QStringLiteral("bannerSender"));
  text->addWidget(sender);
  // Two lines of the notice, the second ending in "…" when it goes on.
  auto* body = new ElidedText(alert.body, IxaTheme::font(11.5, QFont::Normal), QColor(255, 255, 255, 178), 2);
  body->setObjectName(QStringLiteral("bannerBody"));
  body->setMinimumWidth(10);
  text->addWidget(body);

  auto* close = new QPushButton(QStringLiteral("✕"));
  close->setObjectName(QStringLiteral("bannerClose"));
  close->setFixedSize(26, 26);
  close->setCursor(Qt::PointingHandCursor);
  close->setStyleSheet(QStringLiteral("QPushButton{color:rgba(255,255,255,0.7); background:transparent; border:none;}"));
  // Asks the service to drop the alert; the banner neither hides nor deletes itself here.
  connect(close, &QPushButton::clicked, this, [] { IxaTeamNotificationService::instance().dismissBanner(); });

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 8, 10);
  row->setSpacing(10);
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addLayout(text, 1);
  row->addWidget(close, 0, Qt::AlignTop);
}

void IxaTeamBanner::mouseReleaseEvent(QMouseEvent* event) {
  // Opens on release, and only if the pointer is still inside, so a press can be called off by
  // dragging away. A left click on the close button is taken by that button and does not arrive
  // here. An empty callback makes the click do nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onOpen) _onOpen(_groupId);
}

void IxaTeamBanner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0x00, 0xE5, 0xFF, 90), 1));
  painter.setBrush(QColor(0x18, 0x1A, 0x1C, 242));
  // The pen is centred on the outline, so half a pixel of inset keeps the 1 px border whole: at a
  // width of 460 the outline runs from 0.5 to 459.5 and the stroke covers 0 to 460.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}
