/*
 * Fills the row in steps: the constructor, a move and a show all call _fill, which goes on from
 * the pills already built, so repeated calls add nothing twice.
 */
#include "widgets/team/team_group_strip.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <algorithm>

namespace {
constexpr int kSpacing = 6;
}  // namespace

TeamGroupStrip::TeamGroupStrip(int count, LookAt lookAt, MakePill makePill, QWidget* parent)
    : QWidget(parent), _count(std::max(0, count)), _lookAt(std::move(lookAt)), _makePill(std::move(makePill)), _row(new QHBoxLayout(this)) {
  _row->setContentsMargins(12, 2, 12, 6);
  _row->setSpacing(kSpacing);
  _row->addStretch(1);
  _fill();
}

int TeamGroupStrip::_viewWidth() const {
  if (parentWidget() != nullptr && parentWidget()->width() > 0) return parentWidget()->width();
  // Not placed yet: no row is seen wider than the screen.
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry().width() : 1920;
}

void TeamGroupStrip::_fill() {
  // x turns negative as the row is scrolled left: at x = -300 in a view 400 wide, pills are wanted
  // up to 300 + 800 = 1100.
  const int wanted = -x() + 2 * _viewWidth();
  while (_built < _count && _builtWidth < wanted) {
    QWidget* pill = _makePill(_lookAt(_built));
    // Inserting at _built keeps the pills in order and before the trailing stretch.
    _row->insertWidget(_built, pill);
    _builtWidth += pill->sizeHint().width() + kSpacing;
    ++_built;
  }
}

void TeamGroupStrip::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  _fill();
}

void TeamGroupStrip::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  _fill();
}
