#pragma once
// The operations hub's quick tabs and preset actions, and the presets' order for the user's profile.
#include "widgets/panel/panel_icons.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

struct HubQuickTab {
  QString id;
  QString label;
  PanelIcon icon;
  unsigned accent;
};

struct HubPreset {
  QString key;
  QString tab;
  std::optional<QString> docType;
  QString title;
  QString subtitle;
  PanelIcon icon;
  unsigned accent;
};

namespace HubPresets {

QList<HubQuickTab> quickTabs();
QList<HubPreset> presets();
// Highest score first; equal scores keep the listed order.
QList<HubPreset> ranked(const std::function<qint64(const QString& key)>& score);

}  // namespace HubPresets
