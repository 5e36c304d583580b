// Quiet stand-ins until the operation forms land: an empty surface box named after its view.
#include "widgets/panel/operation_views.h"

#include "widgets/panel/panel_sections.h"
#include "widgets/panel/panel_widgets.h"
#include "widgets/panel/response_area_controller.h"

#include <QVBoxLayout>

namespace {

QWidget* placeholder(const char* name, bool isDark) {
  const PanelColors colors = PanelColors::forMode(isDark);
  auto* box = new PanelBox({colors.surface, {}, PanelColors::alpha(colors.secondary, 0.25), 1, 12, {}});
  box->setObjectName(QString::fromLatin1(name));
  box->setMinimumHeight(56);
  return box;
}

}  // namespace

namespace OperationViews {

QWidget* manualActionsHubPanel(const InsightCardModel*, const OperationViewContext& context) {
  auto* hub = new QWidget;
  hub->setObjectName(QStringLiteral("manualActionsHub"));
  auto* column = new QVBoxLayout(hub);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  ResponseAreaController* controller = &context.controller;
  column->addWidget(PanelSections::headerRow(PanelIcon::bolt, context.isDark, std::nullopt,
                                             QStringLiteral("Centro de Operaciones (Hacer)"),
                                             [controller] { controller->closePopup(); }));
  column->addWidget(placeholder("manualActionsHubBody", context.isDark));
  return hub;
}

QWidget* officialVoucherPreview(const InsightCardModel&, const OperationViewContext& context) {
  return placeholder("officialVoucherPreview", context.isDark);
}

QWidget* salePrevPreviewSection(const InsightCardModel&, const OperationViewContext& context) {
  return placeholder("salePrevPreviewSection", context.isDark);
}

QWidget* interactiveVoucherBuilderSection(const InsightCardModel&, const OperationViewContext& context) {
  return placeholder("interactiveVoucherBuilderSection", context.isDark);
}

QWidget* verifiedCustomerCredentialCard(const Json&, const OperationViewContext& context) {
  return placeholder("verifiedCustomerCredentialCard", context.isDark);
}

QWidget* interactiveCustomerRegistrationSection(const InsightCardModel&, const OperationViewContext& context) {
  return placeholder("interactiveCustomerRegistrationSection", context.isDark);
}

QWidget* interactiveCashOpenSection(const OperationViewContext& context) {
  return placeholder("interactiveCashOpenSection", context.isDark);
}

}  // namespace OperationViews
