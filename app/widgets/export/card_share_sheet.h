#pragma once
// The card toolbar's share sheet: WhatsApp across the width, then the save options and "Mis
// Archivos". A tap closes the sheet; the toolbar then starts the chosen action.
#include "models/chat_message.h"
#include "widgets/export/card_toolbar_model.h"

#include <QDialog>
#include <optional>

class CardShareSheet : public QDialog {
  Q_OBJECT

 public:
  explicit CardShareSheet(const InsightCardModel& card, QWidget* parent = nullptr);

  std::optional<CardToolbarModel::Action> choice() const { return _choice; }

 private:
  QWidget* optionTile(const CardToolbarModel::ShareOption& option, bool withArrow);

  std::optional<CardToolbarModel::Action> _choice;
};
