#pragma once
// A one-line plain-text label that cuts what does not fit with an ellipsis; a long text also shows
// as much of it as a tip's few lines hold.
#include "widgets/common/ixa_elided_label.h"

class ElidedLabel : public IxaElidedLabel {
  Q_OBJECT

 public:
  explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

  void setFullText(const QString& text);
};
