#pragma once
// The assistant's home screen after sign-in. It owns the state object and shows one presentation
// of it: the desktop layout from 840 logical pixels of width, the narrow layout below, and over
// the layout the banner for team messages.
#include "screens/ixa_team_banner.h"
#include "widgets/overlay/ixa_floating_desktop_overlay.h"

#include <QPointer>
#include <QWidget>

class IxaDesktopView;
class IxaMainScreenState;
class QLineEdit;

class IxaMainScreen : public QWidget {
  Q_OBJECT

 public:
  explicit IxaMainScreen(QWidget* parent = nullptr);
  ~IxaMainScreen() override;

  enum class Presentation { desktop, narrow };
  // The layout for a width in logical pixels.
  static Presentation presentationFor(int width) { return width >= 840 ? Presentation::desktop : Presentation::narrow; }

  IxaMainScreenState* state() const { return _state; }
  Presentation presentation() const { return _presentation; }
  QWidget* currentLayout() const { return _layout; }
  IxaTeamBanner* banner() const { return _banner; }
  // Shown instead of the layout while the window floats.
  IxaFloatingDesktopOverlay* floatingOverlay() const { return _overlay; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _rebuild();
  void _showLayout(Presentation presentation);
  void _refreshBanner();
  // A view built while the window draws its first frame off screen took the screen's updates as
  // they are during that draw (off) and would keep them for good: they come back after it.
  static void _followScreenUpdates(QWidget* view);
  void _placeBanner();
  QLineEdit* _chatInput() const;
  void _refreshFloating();

  IxaMainScreenState* _state;
  Presentation _presentation = Presentation::desktop;
  QPointer<QWidget> _layout;
  QPointer<IxaTeamBanner> _banner;
  QPointer<IxaFloatingDesktopOverlay> _overlay;
};
