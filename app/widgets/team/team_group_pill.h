#pragma once
// One group of the workspace's pill strip: a dot in the group's eye colour with its halo, the lock
// of a restricted group, the emoji and name, the administrator's automatic and company marks, a
// more control, and the red unread badge over the top right corner. A tap opens the group, a long
// press or the more control its options. Its texts are painted, not laid out as labels: a row of
// pills is built at every rebuild, and a colour emoji is decoded each time a label measures it.
#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

#include "widgets/team/team_palette.h"

struct TeamGroupPillLook {
  qint64 id = 1;
  QString emoji;
  QString name;
  QColor color;
  double glow = 1.15;
  QString nameStyle;
  bool selected = false;
  bool locked = false;
  bool automatic = false;
  bool company = false;
  int unread = 0;
};

class TeamGroupPill : public QWidget {
  Q_OBJECT

 public:
  // Room left around the pill for the badge.
  static constexpr int kBadgeRoom = 7;

  TeamGroupPill(const TeamGroupPillLook& look, const TeamPalette& palette, std::function<void()> onTap,
                std::function<void()> onOptions, QWidget* parent = nullptr);

  // The colours of a pill by its name style.
  struct Colors {
    QColor background, border, text;
  };
  static Colors colorsFor(const QString& style, bool selected, const QColor& pill, const TeamPalette& palette);
  // "9+" above nine.
  static QString badgeText(int unread);
  // A name is shown on at most this many pixels.
  static constexpr int kShownNameWidth = 480;

  QSize sizeHint() const override { return _size; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QRectF _pillRect() const;

  // A painted text of the row, from its left edge.
  struct Piece {
    QString text;
    QColor color;
    int weight;
    double left;
  };

  TeamGroupPillLook _look;
  Colors _colors;
  QList<Piece> _pieces;
  QWidget* _more;
  QSize _size;
};
