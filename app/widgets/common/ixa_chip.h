#pragma once
// A small rounded pill with an icon and one line of text; tappable when it is interactive. The text
// is painted as given, never read as markup.
#include <QAbstractButton>

#include "widgets/common/ixa_icons.h"

class IxaChip : public QAbstractButton {
  Q_OBJECT

 public:
  struct Colors {
    QColor foreground;
    QColor background;
    QColor border;
  };

  IxaChip(IxaIcon icon, const QString& text, QWidget* parent = nullptr);

  void setIcon(IxaIcon icon);
  void setColors(const Colors& colors);
  // A chip that only informs takes no focus and shows no hand cursor.
  void setInteractive(bool interactive);
  IxaIcon chipIcon() const { return _icon; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  IxaIcon _icon;
  Colors _colors;
};
