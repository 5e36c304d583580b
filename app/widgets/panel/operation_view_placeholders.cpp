// Quiet stand-ins until the operation forms land: an empty surface box named after its view.
#include "widgets/panel/operation_views.h"

#include "widgets/panel/panel_widgets.h"


namespace {

// Builds the shared box behind the three views below. It has no parent, so the caller must place
// it in a layout or own it. The name is read as Latin-1, which suits the plain ASCII literals
// passed in.
QWidget* placeholder(const char* name, bool isDark) {
  const PanelColors colors = PanelColors::forMode(isDark);
  auto* box = new PanelBox({colors.surface, {}, PanelColors::alpha(colors.secondary, 0.25), 1, 12, {}});
  box->setObjectName(QString::fromLatin1(name));
  // Nothing is laid out inside the box, so the minimum height gives it visible room.
  box->setMinimumHeight(56);
  return box;
}

}  // namespace

namespace OperationViews {

// The card is left unnamed because only the colour mode affects the result.
QWidget* officialVoucherPreview(const InsightCardModel&, const OperationViewContext& context) {
  return placeholder("officialVoucherPreview", context.isDark);
}

QWidget* salePrevPreviewSection(const InsightCardModel&, const OperationViewContext& context) {
  return placeholder("salePrevPreviewSection", context.isDark);
}

QWidget* interactiveVoucherBuilderSection(const InsightCardModel&, const OperationViewContext& context) {
  return placeholder("interactiveVoucherBuilderSection", context.isDark);
}

}  // namespace OperationViews
