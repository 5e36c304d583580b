/*
 * Edits who may enter one group and which functions it allows. The sheet works on a draft made
 * from the group when it opens: the controls change the draft and then have the whole content
 * redrawn from it, so what is on screen follows the draft. Header and footer are built once,
 * outside the redrawn part. Saving hands the draft to the team settings actions and closes the
 * sheet when the answer arrives; closing without saving drops the draft.
 */
#include "widgets/team_settings/group_permissions_sheet.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "services/team/team_catalogues.h"
#include "widgets/team_settings/team_group_look.h"
#include "widgets/team_settings/team_settings_actions.h"

using namespace TeamSheetParts;

namespace {
const QColor kGreen(0x10, 0xB9, 0x81);
const QColor kAmber(0xF5, 0x9E, 0x0B);
}  // namespace

GroupPermissionsSheet::GroupPermissionsSheet(const Json& group, TeamSettingsHost host, QWidget* parent)
    : Sheet(0.9, 560, parent), _group(group), _host(std::move(host)), _draft(GroupAccessDraft::of(group)) {
  // Read through _host, because the host parameter has already been moved from. The members are
  // copied once, so a later change in the overview does not alter the list while the sheet is
  // open.
  for (const Json& member : TeamCatalogues::objectsOf(_host.currentOverview()->value("team_members", Json()))) {
    _members.append(TeamMemberRow::of(member));
  }
  const TeamGroupLook look = TeamGroupLook::of(group);
  auto* headerRow = new QHBoxLayout();
  auto* icon = text(QStringLiteral("🛡️"), 18, QFont::Normal, kGreen, this);
  icon->setFixedSize(40, 40);
  icon->setAlignment(Qt::AlignCenter);
  icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(css(kGreen, 0.15)));
  headerRow->addWidget(icon);
  auto* titles = new QVBoxLayout();
  auto* title = oneLine(QStringLiteral("Personas y funciones · ") + look.iconEmoji + QLatin1Char(' ') + look.name, 15,
                        QFont::Black, colors().text, this);
  title->setObjectName(QStringLiteral("groupPermissionsTitle"));
  titles->addWidget(title);
  titles->addWidget(text(QStringLiteral("Define quién entra al grupo y qué puede hacer (0 cr.)"), 11.5, QFont::Normal, colors().muted, this));
  headerRow->addLayout(titles, 1);
  headerRow->addWidget(closeMark(this), 0, Qt::AlignTop);
  header()->addLayout(headerRow);

  // The footer buttons are made here and not in rebuild(), so the disabled and busy state that
  // save() gives them survives a redraw.
  _cancelButton = new ActionButton(QStringLiteral("Cancelar"), Qt::white, colors().text, this);
  connect(_cancelButton, &QPushButton::clicked, this, &QDialog::close);
  _saveButton = new ActionButton(QStringLiteral("✓  Guardar accesos y funciones"), QColor(0x05, 0x96, 0x69), Qt::white, this);
  _saveButton->setObjectName(QStringLiteral("ixa_team_save_permissions_btn"));
  connect(_saveButton, &QPushButton::clicked, this, &GroupPermissionsSheet::save);
  footer()->addWidget(_cancelButton);
  footer()->addWidget(_saveButton, 1);
  rebuild();
  fit();
}

// Draws the content again from _draft. It runs once from the constructor and then after each
// choice, so the handlers need not update single widgets such as the tally or the highlighted
// preset.
void GroupPermissionsSheet::rebuild() {
  // This has to come first: _content is null until the first call, and the widgets below take it
  // as their parent.
  auto* column = freshContent(_content, this, 10);
  const TeamGroupLook look = TeamGroupLook::of(_group);

  column->addWidget(sectionTitle(QStringLiteral("1. ¿QUIÉNES PUEDEN ACCEDER A ESTE GRUPO?"), _content));
  auto* modes = new QHBoxLayout();
  // Both cards read the same flag, one of them negated, so exactly one is shown as chosen.
  auto* all = choiceCard(QStringLiteral("🌐"), QStringLiteral("Todo el equipo"), QStringLiteral("Visible para toda la sede"),
                         !_draft.isSelectedMode(), kGreen, _content);
  all->setObjectName(QStringLiteral("ixa_team_access_all_btn"));
  auto* selected = choiceCard(QStringLiteral("🔒"), QStringLiteral("Solo autorizados"), QStringLiteral("Tú eliges quién entra"),
                              _draft.isSelectedMode(), kAmber, _content);
  selected->setObjectName(QStringLiteral("ixa_team_access_selected_btn"));
  connect(all, &QPushButton::clicked, this, [this] { _draft.setSelectedMode(false); rebuild(); });
  connect(selected, &QPushButton::clicked, this, [this] { _draft.setSelectedMode(true); rebuild(); });
  modes->addWidget(all);
  modes->addWidget(selected);
  column->addLayout(modes);

  if (_draft.isSelectedMode()) {
    column->addWidget(text(QStringLiteral("Selecciona qué colaboradores pueden ver y usar este grupo:"), 12, QFont::Bold, colors().text, _content));
    for (const TeamMemberRow& member : _members) {
      const bool checked = _draft.isChecked(member);
      auto* row = new LayoutButton(_content);
      row->setMinimumHeight(46);
      row->setStyleSheet(themed(QStringLiteral("QPushButton { background: %1; border: 1px solid #E2E8F0; border-radius: 12px; }")
                             .arg(checked ? css(kGreen, 0.08) : QStringLiteral("#FFFFFF"))));
      auto* line = new QHBoxLayout(row);
      auto* badge = text(member.initials, 11, QFont::Black, Qt::white, row);
      badge->setFixedSize(30, 30);
      badge->setAlignment(Qt::AlignCenter);
      badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 15px; color: white;").arg(member.colorHex));
      line->addWidget(badge);
      auto* who = new QVBoxLayout();
      who->addWidget(text(member.name, 12.5, QFont::Bold, colors().text, row));
      // The role line is added when there is one, so a member without a role gets no blank second
      // line.
      if (const QString roleLine = member.roleLine(); !roleLine.isEmpty()) who->addWidget(text(roleLine, 11, QFont::Normal, colors().muted, row));
      line->addLayout(who, 1);
      line->addWidget(text(checked ? QStringLiteral("✅") : QStringLiteral("○"), 15, QFont::Normal, kGreen, row));
      // A click on the badge, name or mark must reach the row button beneath it. This runs after
      // the last label is added, since findChildren sees just the labels that exist by then.
      for (QLabel* label : row->findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
      // The member is captured by value, because the handler runs long after the loop variable is
      // gone.
      connect(row, &QPushButton::clicked, this, [this, member] {
        _draft.toggleMember(member);
        rebuild();
      });
      column->addWidget(row);
    }
  }

  auto* capabilitiesHeading = new QHBoxLayout();
  capabilitiesHeading->addWidget(sectionTitle(QStringLiteral("2. FUNCIONES PERMITIDAS EN EL GRUPO"), _content), 1);
  // With five capabilities on, this reads "5/8 activas". The 8 is fixed text and not the length of
  // the catalogue listed below, so a change in the catalogue's size has to be made here too.
  capabilitiesHeading->addWidget(pill(QString::number(_draft.activeCount()) + QStringLiteral("/8 activas"), look.eyeColor,
                                      QColor(look.eyeColor.red(), look.eyeColor.green(), look.eyeColor.blue(), 38), _content));
  column->addLayout(capabilitiesHeading);

  ChipGrid presets(3);
  for (const Json& preset : TeamCatalogues::rolePresets()) {
    const QString label = JsonValues::text(preset, {"icon"}) + QLatin1Char(' ') + JsonValues::text(preset, {"label"});
    // No chosen preset is stored: the highlight comes from comparing the preset with the draft, so
    // it is worked out afresh after each switch is turned.
    auto* chipButton = chip(label, _draft.matchesPreset(preset["capabilities"]), kGreen, _content);
    chipButton->setObjectName(QStringLiteral("ixa_team_preset_") + JsonValues::text(preset, {"key"}));
    // A copy for the handler below, which outlives the loop's reference to the preset.
    const Json capabilities = preset["capabilities"];
    connect(chipButton, &QPushButton::clicked, this, [this, capabilities] {
      _draft.applyPreset(capabilities);
      rebuild();
    });
    presets.addWidget(chipButton);
  }
  column->addLayout(presets.layout());

  for (const Json& entry : TeamCatalogues::capabilitiesCatalog()) {
    const QString key = JsonValues::text(entry, {"key"});
    const bool on = _draft.capability(key);
    auto* row = new QWidget(_content);
    row->setObjectName(QStringLiteral("capabilityRow"));
    // The selector names the row's object, so the border is not repeated on the labels and the
    // switch inside it.
    row->setStyleSheet(themed(QStringLiteral("#capabilityRow { border: 1px solid %1; border-radius: 12px; background: #FFFFFF; }")
                           .arg(on ? css(kGreen, 0.6) : QStringLiteral("#E2E8F0"))));
    auto* line = new QHBoxLayout(row);
    line->addWidget(text(JsonValues::text(entry, {"icon"}), 16, QFont::Normal, colors().text, row));
    auto* words = new QVBoxLayout();
    words->addWidget(text(JsonValues::text(entry, {"title"}), 12.5, QFont::Bold, on ? colors().text : colors().muted, row));
    words->addWidget(text(JsonValues::text(entry, {"desc", "description"}), 11, QFont::Normal, colors().muted, row));
    line->addLayout(words, 1);
    auto* toggle = new QCheckBox(row);
    toggle->setObjectName(QStringLiteral("ixa_team_cap_switch_") + key);
    // Set before the signal is connected. The other way round, a switch that starts on would emit
    // toggled during the build, and its handler would call rebuild() from within rebuild() without
    // end.
    toggle->setChecked(on);
    connect(toggle, &QCheckBox::toggled, this, [this, key](bool value) {
      _draft.setCapability(key, value);
      rebuild();
    });
    line->addWidget(toggle);
    column->addWidget(row);
  }
  column->addWidget(text(QStringLiteral("💡 Experiencia limpia: tus colaboradores nunca verán alertas molestas ni botones "
                                        "bloqueados; el chat adapta automáticamente sus atajos a lo que actives aquí."),
                         11, QFont::Normal, colors().muted, _content));
  body()->insertWidget(0, _content);
}

// Sends the draft once. The flag stays set afterwards, since the sheet closes when the save
// finishes and a new sheet starts with its own flag.
void GroupPermissionsSheet::save() {
  if (_saving) return;
  _saving = true;
  _saveButton->setBusy(true);
  _cancelButton->setEnabled(false);
  // The reply may come after the sheet has been destroyed; the guarded pointer is null by then,
  // while a captured this would dangle.
  const QPointer<GroupPermissionsSheet> self(this);
  // A copy of the host is changed, so _host keeps its own callback. The wrapper holds that
  // callback by value and can still pass the new overview on when the sheet no longer exists.
  TeamSettingsHost host = _host;
  // The sheet closes on the reply; a sheet closed meanwhile does not stop the save.
  host.adoptOverview = [self, adopt = _host.adoptOverview](const Json& overview) {
    if (self) self->close();
    if (adopt) adopt(overview);
  };
  // The id comes from the group as it was when the sheet opened.
  TeamSettingsActions::saveGroupPermissions(host, TeamGroupLook::of(_group).id, _draft)
      .then([self] { if (self) self->close(); });
}

void showGroupPermissionsSheet(QWidget* parent, const Json& group, const TeamSettingsHost& host) {
  // The constructor takes the host by value, so the sheet has its own copy and the caller's may go
  // away.
  present(new GroupPermissionsSheet(group, host), parent);
}
