// A person shown with their role: whatever role the server or the profile gives, blank ones
// included, nothing shows empty parentheses or a line that starts with its separator.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include "core/name_with_role.h"
#include "widgets/team_settings/group_access_draft.h"

TEST(NameWithRoleTest, ABlankRoleIsLeftOut) {
  const struct {
    const char* name;
    Json member;
    QString joined;
    QString line;
  } cases[] = {
      {"a role", {{"name", "Luis"}, {"role", "Cajero"}}, "Luis (Cajero)", "Cajero"},
      // A blank role is an administrator's.
      {"an empty role", {{"name", "Luis"}, {"role", ""}}, "Luis", "Acceso permanente"},
      {"blanks only", {{"name", "Luis"}, {"role", " \t\u00a0"}}, "Luis", "Acceso permanente"},
      {"a role in blanks", {{"name", "Luis"}, {"role", "  Cajero "}}, "Luis (Cajero)", "Cajero"},
      {"an administrator", {{"name", "Ana"}, {"role", "Gerente"}, {"is_admin", true}}, "Ana (Gerente)", "Gerente · Acceso permanente"},
      {"a teammate flagged administrator", {{"name", "Ana"}, {"role", "Caja"}, {"is_admin", 1}}, "Ana (Caja)", "Caja · Acceso permanente"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TeamMemberRow row = TeamMemberRow::of(c.member);
    EXPECT_EQ(NameWithRole::joined(row.name, row.role).toStdString(), c.joined.toStdString());
    EXPECT_EQ(row.roleLine().toStdString(), c.line.toStdString());
  }
}

RC_GTEST_PROP(NameWithRoleTest, TheNameStandsWholeAndTheRoleOnlyWhenItSaysSomething, ()) {
  // The small alphabet makes all-blank roles likely, and its parentheses and hyphens try roles
  // whose own text looks like the punctuation added around them.
  const auto text = rc::gen::container<std::string>(rc::gen::element(' ', '\t', 'a', 'Z', '(', ')', '-'));
  const QString name = QStringLiteral("Luis");
  const QString role = QString::fromStdString(*text);
  const QString extra = *rc::gen::arbitrary<bool>() ? QStringLiteral("Acceso permanente") : QString();
  const QString joined = NameWithRole::joined(name, role);
  const QString line = NameWithRole::line(role, extra);
  RC_ASSERT(joined.startsWith(name));
  if (role.trimmed().isEmpty()) {
    RC_ASSERT(joined == name);
    RC_ASSERT(line == extra);
  } else {
    RC_ASSERT(joined.endsWith(QStringLiteral(" (") + role.trimmed() + QLatin1Char(')')));
    RC_ASSERT(line.startsWith(role.trimmed()));
  }
  // The separator may stand only between two parts: role "a" with an empty extra must not end in
  // "· ", and a blank role with an extra must not begin with " ·".
  RC_ASSERT(!line.startsWith(QStringLiteral(" ·")) && !line.endsWith(QStringLiteral("· ")));
}
