#pragma once
// A layout that keeps the items it is given in a list, in the order they came, and owns them; the
// layouts built on it decide only where the items go in a width, and so how tall they are.
#include <QLayout>
#include <QList>

class ItemListLayout : public QLayout {
 public:
  using QLayout::QLayout;
  ~ItemListLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return int(_items.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
  void setGeometry(const QRect& rect) override;

 protected:
  // Places the items in `rect` (only measures when `apply` is false); answers the height used.
  virtual int arrange(const QRect& rect, bool apply) const = 0;

  QList<QLayoutItem*> _items;
};
