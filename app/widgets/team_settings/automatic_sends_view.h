#pragma once
// The company's automatic sends: reports at a fixed time and live notices on business events,
// listed from the overview on screen, each switched, edited, tested or deleted at once.
#include <QHash>
#include <QWidget>
#include <optional>

#include "widgets/team_settings/filtered_picker.h"
#include "widgets/team_settings/routine_cards.h"
#include "widgets/team_settings/team_settings_host.h"

class QVBoxLayout;

class AutomaticSendsView : public QWidget {
  Q_OBJECT

 public:
  // `modeTab`: the tab shown first, "time" or "event".
  explicit AutomaticSendsView(TeamSettingsHost host, const QString& modeTab = QStringLiteral("time"), QWidget* parent = nullptr);

  // "time" or "event": the tab shown.
  QString modeTab() const { return _modeTab; }
  void setModeTab(const QString& mode);
  // Follows the host's overview: rebuilt only when what the view shows changed, so a message that
  // arrives while it is open keeps its page, its scroll and an open picker.
  void refresh();

 signals:
  void modeTabChanged(const QString& mode);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // What the routine cards' pickers offer, made once per build and shared by every card.
  struct Choices {
    QList<FilteredPicker::Choice> events;
    QList<FilteredPicker::Choice> groups;
    bool operator==(const Choices&) const = default;
  };
  // Everything a build shows.
  struct Shown {
    QList<RoutineCards::Card> cards;
    QList<Json> catalog;
    Choices choices;
    QString modeTab;
    bool wide = false;
    qint64 runningRoutineId = 0;
    bool dark = false;
    bool operator==(const Shown&) const;
  };
  Shown shownNow() const;
  void build(const Shown& shown);
  // After an edit of a card was answered: the cards show what the server holds, saved or not.
  void showStored();
  QWidget* buildModeCard(const QString& mode, int on, int total);
  QWidget* buildRoutineCard(const RoutineCards::Card& card, const QList<Json>& catalog, const Choices& choices);

  TeamSettingsHost _host;
  QString _modeTab;
  // What the mode cards and switches showed at the last build: a change animates from it.
  QString _shownModeTab;
  QHash<qint64, bool> _shownOn;
  std::optional<Shown> _built;
  qint64 _runningRoutineId = 0;
  bool _wide = false;
  QVBoxLayout* _column = nullptr;
  QWidget* _content = nullptr;
};

// The sheet for a new automatic send; `onSaved` gets its mode once it is stored.
void showCreateRoutineSheet(QWidget* parent, const QString& mode, const TeamSettingsHost& host,
                            std::function<void(const QString& mode)> onSaved);
