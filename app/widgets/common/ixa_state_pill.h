#pragma once
// The mascot's state pill over the stage, shared by the wide and the narrow layouts. Each layout's
// style sheet colours it; `active` (speaking or listening) switches it to the cyan border.
#include <QPushButton>

class IxaStatePill : public QPushButton {
  Q_OBJECT

 public:
  explicit IxaStatePill(QWidget* parent = nullptr);
  // The border's change fades over kChangeMs.
  void setActive(bool active);

  static constexpr int kChangeMs = 220;
};
