#include "widgets/panel/dynamic_environment_cards.h"

#include "widgets/panel/dynamic_environment_cards_state.h"

#include <QEvent>
#include <QPainter>

namespace {
bool gAnimationsInstant = false;
}

void DynamicEnvironmentCards::setAnimationsInstant(bool instant) { gAnimationsInstant = instant; }
bool DynamicEnvironmentCards::animationsInstant() { return gAnimationsInstant; }

DynamicEnvironmentCards::DynamicEnvironmentCards(DynamicEnvironmentInputs inputs, QWidget* parent)
    : QWidget(parent), _inputs(std::move(inputs)), _state(std::make_unique<DynamicEnvironmentCardsState>()) {}

DynamicEnvironmentCards::~DynamicEnvironmentCards() = default;

void DynamicEnvironmentCards::setInputs(DynamicEnvironmentInputs inputs) {
  _inputs = std::move(inputs);
  rebuild();
}

QSize DynamicEnvironmentCards::sizeHint() const { return {430, 80}; }

void DynamicEnvironmentCards::paintEvent(QPaintEvent*) {}

void DynamicEnvironmentCards::resizeEvent(QResizeEvent*) { relayout(); }

bool DynamicEnvironmentCards::event(QEvent* event) { return QWidget::event(event); }

void DynamicEnvironmentCards::rebuild() { update(); }

void DynamicEnvironmentCards::relayout() {}
