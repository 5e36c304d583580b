#pragma once
// The in-app banner for an incoming team message, shown over the layout at the top of the window
// while the team notification service holds one.
#include "models/mascot_records.h"

#include <QWidget>
#include <functional>

class IxaTeamBanner : public QWidget {
  Q_OBJECT

 public:
  IxaTeamBanner(const IxaTeamIncomingAlert& alert, std::function<void(qint64)> onOpen, QWidget* parent = nullptr);

  static constexpr int kMaxWidth = 460;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  qint64 _groupId;
  std::function<void(qint64)> _onOpen;
};
