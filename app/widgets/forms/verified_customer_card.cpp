// The verified customer card: registry badge and document, name, address and establishment.
#include "services/session/profile_service.h"
#include "widgets/forms/form_text.h"
#include "widgets/forms/verified_customer.h"
#include "widgets/panel/operation_views.h"
#include "widgets/panel/panel_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace OperationViews {

// Builds the card without a parent, so the caller must put it in a layout or delete it. The texts
// are set once from `VerifiedCustomer::lines`: a card already built does not follow a later change
// of the profile's establishment.
QWidget* verifiedCustomerCredentialCard(const Json& customerData, const OperationViewContext& context) {
  const bool isDark = context.isDark;
  const PanelColors colors = PanelColors::forMode(isDark);
  const QColor green(0xFF2A9D5C);
  const VerifiedCustomerLines lines =
      VerifiedCustomer::lines(customerData, ProfileService::instance().profile().currentEstablishment);

  auto* card = new PanelBox({isDark ? QColor(0xFF0F1B2D) : QColor(0xFFF0FDF4), {}, PanelColors::alpha(green, 0.45), 1.2, 14, {}});
  card->setObjectName(QStringLiteral("verifiedCustomerCredentialCard"));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(14, 12, 14, 12);
  column->setSpacing(6);

  auto* top = new QHBoxLayout;
  auto* badge = new PanelBox({green, {}, Qt::transparent, 1, 6, {}});
  auto* badgeLayout = new QHBoxLayout(badge);
  badgeLayout->setContentsMargins(7, 3, 7, 3);
  QLabel* badgeText = FormText::line(lines.badge, 9, 900, Qt::white);
  badgeText->setObjectName(QStringLiteral("verifiedBadge"));
  badgeText->setWordWrap(false);
  badgeLayout->addWidget(badgeText);
  top->addWidget(badge);
  top->addStretch();
  QLabel* document = FormText::line(lines.document, 11, 800, colors.primary);
  document->setObjectName(QStringLiteral("verifiedDocument"));
  document->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Stretch 1 gives this label the spare width of the row, and its right alignment then holds the
  // text at the far edge.
  top->addWidget(document, 1);
  // `top` belongs to no widget until now; adding it to the column makes the card the parent of the
  // badge and the document label.
  column->addLayout(top);

  QLabel* name = FormText::line(lines.name, 14, 900, colors.primary);
  name->setObjectName(QStringLiteral("verifiedName"));
  column->addWidget(name);
  // The row is added only when there is an address, so a record without one leaves no empty line
  // or extra spacing.
  if (lines.address) {
    auto* address = new ElidedText(*lines.address, panelFont(10.5, 600), colors.secondary, 2);
    address->setObjectName(QStringLiteral("verifiedAddress"));
    column->addWidget(address);
  }
  QLabel* establishment = FormText::line(lines.establishment, 10.5, 800, green);
  establishment->setObjectName(QStringLiteral("verifiedEstablishment"));
  column->addWidget(establishment);
  return card;
}

}  // namespace OperationViews
