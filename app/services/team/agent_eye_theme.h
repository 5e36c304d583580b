#pragma once
// The assistant's eye look shared by every mascot: colour, brightness and expression ("bean", the
// figure's own eyes, until a company sets another). The team workspace sets it from the company's
// configuration; mascots read it when they draw.
#include <QColor>
#include <QString>
#include <optional>

class AgentEyeTheme {
 public:
  // Brightness is clamped to 0.5..2.0; a blank expression keeps the current one.
  static void set(std::optional<QColor> color, double brightness, const QString& eyeExpression = {});
  static std::optional<QColor> color() { return _color; }
  static double brightness() { return _brightness; }
  static QString expression() { return _expression; }
  // Grows with every change, so a view can tell that it must repaint.
  static quint64 revision() { return _revision; }
  static void resetForTests();

 private:
  static inline std::optional<QColor> _color;
  static inline double _brightness = 1.0;
  static inline QString _expression = QStringLiteral("bean");
  static inline quint64 _revision = 0;
};
