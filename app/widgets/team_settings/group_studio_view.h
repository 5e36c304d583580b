#pragma once
// The group and eye studio: four steps to design one group and its assistant's eyes (name and
// look, eyes and glow, automation and company look, automatic sends). Eye changes preview on
// every mascot at once; nothing reaches the server before the save.
#include <QPointer>
#include <QWidget>

#include "widgets/team_settings/studio_design.h"
#include "widgets/team_settings/team_settings_host.h"

class AutomaticSendsView;
class IxaRestingEyesAvatar;
class QLabel;
class QPushButton;
class QVBoxLayout;

class GroupStudioView : public QWidget {
  Q_OBJECT

 public:
  explicit GroupStudioView(TeamSettingsHost host, QWidget* parent = nullptr);

  // Copies a group into the studio fields; the view shows it at `step` when given (built once),
  // else at the step it has.
  void loadGroupIntoStudio(const Json& group, std::optional<int> step = std::nullopt);
  // A group not saved yet, from the header's eyes; previews them on the mascot.
  void prepareNewGroupInStudio(const QString& persona, const QString& eyeHex, double eyeGlow, const QString& eyeExpression);
  void setStep(int step);
  int step() const { return _step; }
  const StudioFields& fields() const { return _fields; }
  bool isSaving() const { return _saving; }

  // Runs the save; the header's eyes follow the studio afterwards.
  void saveStudioGroupAndApplyToCompanyIxa();
  // Asks to delete the studio's group, only when the overview still holds it.
  void deleteCurrentStudioGroup();

 signals:
  // The studio's eyes for the workspace header: after an eye colour, expression or glow change and
  // after a save (a persona choice changes only the studio).
  void headerEyesChanged(const QString& persona, const QString& eyeHex, double eyeGlow, const QString& eyeExpression);
  void stepChanged(int step);
  // The persona, eyes, name or title changed: the workspace header shows the studio's.
  void studioHeaderChanged();
  // A save went out and came back: the studio's look is the active group's now.
  void saved();

 private:
  void rebuild();
  void preview(bool withExpression);
  void emitHeaderEyes();
  // The header card's title and summary, and the workspace header, after a typed change.
  void refreshTitles();
  // The glow pill, presets and header avatar after a slider change, without a rebuild.
  void applyGlow(double glow);
  QWidget* buildTabs();
  QWidget* buildHeaderCard();
  QWidget* buildNameStep();
  QWidget* buildEyesStep();
  QWidget* buildAutomationStep();
  QWidget* stepButtons(int previous, int next, const QString& nextLabel);
  std::optional<Json> studioGroup() const;
  QString companyName() const;

  TeamSettingsHost _host;
  StudioFields _fields;
  int _step = 0;
  bool _saving = false;
  QString _routineModeTab = QStringLiteral("time");
  // What the chips showed at the last build: a change animates from it.
  int _shownStep = 0;
  QString _shownExpression;
  QVBoxLayout* _column = nullptr;
  QWidget* _content = nullptr;
  QPointer<QLabel> _headerTitle;
  QPointer<QLabel> _headerSummary;
  QPointer<QLabel> _glowPill;
  QPointer<IxaRestingEyesAvatar> _headerAvatar;
  QList<QPair<QPointer<QPushButton>, double>> _glowPresets;
};
