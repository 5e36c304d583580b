#include "widgets/common/ixa_state_pill.h"

#include "theme/ixa_theme.h"
#include "widgets/common/ixa_cross_fade.h"

#include <QStyle>

IxaStatePill::IxaStatePill(QWidget* parent) : QPushButton(parent) {
  setObjectName(QStringLiteral("statePill"));
  setCursor(Qt::PointingHandCursor);
  setFont(IxaTheme::font(12, QFont::Bold));
}

void IxaStatePill::setActive(bool active) {
  if (property("active").toBool() == active) return;
  // Only a pill on screen has a look to fade from.
  const QPixmap before = isVisible() ? grab() : QPixmap();
  setProperty("active", active);
  // A dynamic property reaches the style sheet only through a repolish.
  style()->unpolish(this);
  style()->polish(this);
  IxaCrossFade::start(this, before, kChangeMs);
}
