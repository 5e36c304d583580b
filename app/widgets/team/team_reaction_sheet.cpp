/*
 * Builds the sheet in which a user picks one of six fixed reactions, each a button in a wrapping
 * row under a two-line header. The sheet keeps no choice of its own: it reads `mine` once to word
 * the title and mark an option, and a click passes the emoji out through `choose`.
 */
#include "widgets/team/team_reaction_sheet.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "theme/ixa_theme.h"
#include "widgets/common/flow_layout.h"
#include "widgets/team_settings/team_sheet_parts.h"

using namespace TeamSheetParts;

namespace {

// Pairs of emoji and label, built on the first call and shared afterwards. The emoji is both shown
// and compared with `mine`, so it has to match character for character.
const QList<QPair<QString, QString>>& reactionOptions() {
  // The heart carries the emoji variation selector, as the server stores it.
  static const QList<QPair<QString, QString>> options = {
      {QStringLiteral("✅"), QStringLiteral("Confirmado")},  {QStringLiteral("👍"), QStringLiteral("De acuerdo")},
      {QStringLiteral("🔥"), QStringLiteral("Excelente")},   {QStringLiteral("\u2764\uFE0F"), QStringLiteral("Me encanta")},
      {QStringLiteral("👀"), QStringLiteral("Revisando")},   {QStringLiteral("🙌"), QStringLiteral("Gran trabajo")}};
  return options;
}

}  // namespace

// The caller owns showing the sheet. If `mine` holds an emoji outside the six, the title still
// names it but no option is marked.
Sheet* buildTeamReactionSheet(const std::optional<QString>& mine, std::function<void(const QString& emoji)> choose) {
  const TeamPalette page = colors();
  const QColor green(0x10, 0xB9, 0x81), greenText(0x05, 0x96, 0x69);
  auto* sheet = new Sheet(0.6, 560);
  sheet->setObjectName(QStringLiteral("teamReactionSheet"));
  QLabel* title = text(mine ? QStringLiteral("Cambiar tu calificación (toca ") + *mine + QStringLiteral(" para quitarla)")
                            : QStringLiteral("Calificar o reaccionar al mensaje"),
                       14.5, QFont::Black, page.text, sheet);
  sheet->header()->addWidget(title);
  sheet->header()->addWidget(text(QStringLiteral("Al elegir otra opción se actualiza tu evaluación sin duplicar reacciones."), 11.5,
                                  QFont::Normal, page.muted, sheet));
  auto* options = new QWidget(sheet);
  auto* flow = new FlowLayout(options, 8, 8);
  flow->setContentsMargins(0, 4, 0, 4);
  for (const auto& [emoji, label] : reactionOptions()) {
    // An empty optional equals no string, so without a reaction nothing is marked.
    const bool chosen = mine == emoji;
    auto* option = new QPushButton(emoji + QStringLiteral("  ") + label, options);
    option->setObjectName(QStringLiteral("teamReactionOption"));
    option->setCursor(Qt::PointingHandCursor);
    option->setFont(IxaTheme::font(12.5, chosen ? QFont::Bold : QFont::Medium));
    option->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: %3px solid %4; border-radius: 14px; padding: 8px 12px; }")
                              .arg(css(chosen ? greenText : page.text), css(chosen ? QColor(0x10, 0xB9, 0x81, 30) : page.base),
                                   chosen ? QStringLiteral("2") : QStringLiteral("1"), css(chosen ? green : page.border)));
    // Taking back one's own reaction is not told apart here: tapping the marked 👍 sends 👍 like a
    // first choice, and `choose` has to work out the removal. The sheet is the connection's
    // context, so the handler goes when the sheet does.
    QObject::connect(option, &QPushButton::clicked, sheet, [sheet, choose, chosenEmoji = emoji] {
      sheet->close();
      choose(chosenEmoji);
    });
    flow->addWidget(option);
  }
  sheet->body()->addWidget(options);
  return sheet;
}
