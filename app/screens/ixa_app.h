#pragma once
// The root view: the frame around the gate. It follows the profile service, fades between the
// light and the dark theme when the user's choice changes and tells the user when the session
// cannot be kept or a store had to start over.
#include "theme/ixa_theme.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QVariantAnimation;

class IxaApp : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kThemeChangeMs = 200;

  explicit IxaApp(QWidget* parent = nullptr);

  // The theme the frame is heading to (shown fully once the change animation ends).
  const IxaTheme& theme() const { return _target; }

 private:
  void _rebuild();
  void _apply(const IxaTheme& theme);
  // Each notice pending about a store that could not be read.
  void _tellDamagedData();
  // The pending notice that the session could not be stored, if any.
  void _tellSessionNotKept();
  QCoro::Task<void> _tell(QString title, QString message);

  IxaTheme _target;
  IxaTheme _shown;
  IxaTheme _from;
  QVariantAnimation* _themeChange;
};
