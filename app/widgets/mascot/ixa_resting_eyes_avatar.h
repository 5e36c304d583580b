#pragma once
// The small flat portrait of an assistant persona: the shield leaf with eyes that look around,
// blink and breathe on a 4.2 s loop, and a round role badge at the lower right. Avatars with the
// same persona id move in step, others out of step, the same in every run.
#include "widgets/mascot/ixa_shield_leaf_eyes_painter.h"

#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class IxaRestingEyesAvatar : public QWidget {
  Q_OBJECT

 public:
  IxaRestingEyesAvatar(const QColor& color, double size, const QString& personaId, double brightness,
                       const QString& expression, bool showGlow, QWidget* parent = nullptr);

  static constexpr int kCycleMs = 4200;

  // A hash of the text's UTF-16 units that, unlike qHash, is not seeded per process.
  static quint32 stableTextHash(const QString& text);
  // (hash mod 100) / 100 of a turn, radians.
  static double phaseOffsetFor(const QString& personaId);
  // Lids 0 open .. 1 shut, at `cycle` 0..1 of the loop.
  static double blinkAmount(double cycle, double phaseOffset);
  // The frame at `cycle` 0..1 of the loop.
  IxaShieldLeafEyesPainter painterAt(double cycle) const;

  // The badge icon and the colour, brightness, expression and glow read at the next tick; the
  // phase stays the one computed when the avatar was made.
  void setPersonaId(const QString& personaId);
  void setColor(const QColor& color);
  void setBrightness(double brightness);
  void setExpression(const QString& expression);
  void setShowGlow(bool showGlow);

  double phaseOffset() const { return _phaseOffset; }
  bool isTicking() const { return _ticker.isActive(); }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void tick();
  void paintBadge(QPainter& painter) const;
  double cycle() const;

  QColor _color;
  double _size;
  QString _personaId;
  double _brightness;
  QString _expression;
  bool _showGlow;
  const double _phaseOffset;
  QTimer _ticker;
  QElapsedTimer _clock;
  IxaShieldLeafEyesPainter _shown{};
};
