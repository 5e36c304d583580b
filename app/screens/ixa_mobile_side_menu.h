#pragma once
// The narrow layout's side menu: profile head with the credit chip, account entries, appearance
// switch, updater, studio entries for team admins, the about block and sign-out. It rebuilds on
// every profile notification while it is open; entries that lead elsewhere close it first.
#include "widgets/common/ixa_icons.h"

#include <QColor>
#include <QStringList>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QVBoxLayout;

class IxaMobileSideMenu : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void()> openCompanySelector;
    std::function<void()> openCloudHub;
    std::function<void()> openCatalogue;
    std::function<void()> openChat;
    std::function<void()> openCreditsHistory;
    std::function<void()> openUpdate;
    // The team studio at its step 0, 1 or 2.
    std::function<void(int step)> openStudio;
  };

  explicit IxaMobileSideMenu(Actions actions, QWidget* parent = nullptr);

  static QString creditChipText(qint64 balance);

  // One entry row: icon, label cut with an ellipsis, chevron, and the divider unless its colour
  // is transparent.
  QWidget* buildDrawerOption(const QColor& dividerColor, IxaIcon icon, const QColor& iconColor, bool isDark,
                                     std::function<void()> onTap, const QString& label);
  // One half of the light/dark switch.
  QAbstractButton* buildThemeSegmentPill(IxaIcon icon, const QString& label, std::function<void()> onTap,
                                         const QColor& unselectedColor, bool selected);

 signals:
  void closeRequested();

 private:
  void _rebuild();
  // Closes the menu, then runs the action over the screen.
  std::function<void()> _closingFirst(std::function<void()> action);

  Actions _actions;
  QVBoxLayout* _layout;
  QWidget* _content = nullptr;
  // What the rows were built from.
  QStringList _shown;
};
