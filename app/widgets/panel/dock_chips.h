#pragma once
// The bottom dock's chips per tab: ready questions ranked by the user's priorities after the
// spoken favourites, shortcuts to the operation forms ranked the same way, and the team commands.
// Pure functions; the dock view draws what they return.
#include "core/json.h"
#include "widgets/panel/panel_icons.h"

#include <QColor>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

struct DockChip {
  enum class Kind { question, action, team };
  Kind kind = Kind::question;
  QString label{};
  PanelIcon icon = PanelIcon::question;
  QColor colour{};
  // Question pills: the question sent and its situation.
  QString question{};
  QString situation{};
  // Action chips: the hub's tab and document type.
  QString hubTab{};
  std::optional<QString> docType{};
  // Team chips: the text put into the workspace's composer.
  QString prompt{};
  bool selected = false;
};

namespace DockChips {

using PriorityScore = std::function<qint64(const QString& category)>;

struct HubSelection {
  std::optional<QString> manualPanel{};
  bool actionPinned = false;
  QString actionTab{};
  QString docType{};
};

QList<DockChip> teamChips();
QList<DockChip> actionChips(const PriorityScore& score, const HubSelection& hub);
// frequentQueries as the profile keeps them (most asked first); rememberedQuery lights its pill.
QList<DockChip> questionPills(const QList<Json>& frequentQueries, const PriorityScore& score,
                              const QString& rememberedQuery);

// The chips of a dock tab: "equipo", "hacer", anything else asks.
QList<DockChip> chipsForTab(const QString& dockTab, const QList<Json>& frequentQueries, const PriorityScore& score,
                            const HubSelection& hub, const QString& rememberedQuery);

}  // namespace DockChips
