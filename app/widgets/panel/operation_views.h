#pragma once
// The operation views the card router and the panel show: the operations hub, the voucher, customer
// and cash forms, the pre-sale preview, the verified customer and the issued-document receipt.
// They keep their values in the area's state and talk to the assistant only through onSend.
#include "models/chat_message.h"

class QWidget;
class DynamicEnvironmentCardsState;
class ResponseAreaController;

struct OperationViewContext {
  DynamicEnvironmentCardsState& state;
  ResponseAreaController& controller;
  bool isDark = false;
};

namespace OperationViews {

QWidget* manualActionsHubPanel(const InsightCardModel* card, const OperationViewContext& context);
QWidget* officialVoucherPreview(const InsightCardModel& card, const OperationViewContext& context);
QWidget* salePrevPreviewSection(const InsightCardModel& card, const OperationViewContext& context);
QWidget* interactiveVoucherBuilderSection(const InsightCardModel& card, const OperationViewContext& context);
QWidget* verifiedCustomerCredentialCard(const Json& customerData, const OperationViewContext& context);
QWidget* interactiveCustomerRegistrationSection(const InsightCardModel& card, const OperationViewContext& context);
QWidget* interactiveCashOpenSection(const OperationViewContext& context);
QWidget* interactiveCashCloseSection(const OperationViewContext& context);
QWidget* interactivePaymentRecordSection(const InsightCardModel* card, const OperationViewContext& context);

}  // namespace OperationViews
