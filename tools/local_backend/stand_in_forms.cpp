// The stand-in's answers to the operation forms' commands, so the forms can be walked locally.
#include "core/ecma_pattern.h"
#include "core/json.h"
#include "core/number_text.h"
#include "stand_in.h"

#include <QRegularExpression>

std::optional<Json> StandIn::formsReply(const QString& message, const QString& establishmentName) {
  static const QRegularExpression openCash = EcmaPattern::compile(QStringLiteral("^Abre mi caja con S/ (\\d+\\.\\d{2})$"));
  const QRegularExpressionMatch match = openCash.match(message.trimmed());
  if (!match.hasMatch()) return std::nullopt;
  const double amount = JsonValues::parseDouble(match.captured(1)).value_or(0);
  const QString name = establishmentName.isEmpty() ? QStringLiteral("tu sede") : establishmentName;
  const QString reply = QString::fromUtf8("Listo, abrí tu caja en %1 con %2 en efectivo. ¡Buen turno!")
                            .arg(name, NumberText::money(amount));
  return Json{{"status", "ok"},
              {"reply", reply.toStdString()},
              {"cards", Json::array({{{"type", "kpi"},
                                      {"title", "Caja abierta"},
                                      {"subtitle", name.toStdString()},
                                      {"items", Json::array({{{"label", "Monto inicial"}, {"value", amount}, {"format", "money"}}})}}})}};
}
