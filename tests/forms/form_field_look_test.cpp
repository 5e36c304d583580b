// Typed text stays readable in both themes where the form really lives: under a window whose
// views carry style sheets of their own, as the desktop layout's do.
#include "forms_test_support.h"
#include "theme/ixa_theme.h"
#include "widgets/panel/panel_widgets.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

TEST(FormFieldLook, TypedTextIsReadableInBothThemesUnderAStyledWindow) {
  IxaTheme::loadAssets();
  const QString dir = QDir::tempPath() + QStringLiteral("/forms");
  QDir().mkpath(dir);
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    FormsTest::Area area;
    area.state.productCtrl = QStringLiteral("POLO AZUL");
    area.state.priceCtrl = QStringLiteral("35.00");
    QWidget page;
    page.setObjectName(QStringLiteral("page"));
    page.setPalette((dark ? IxaTheme::darkTheme() : IxaTheme::lightTheme()).palette());
    page.setStyleSheet(QStringLiteral("#page{background:%1;}").arg(PanelColors::forMode(dark).ground.name()));
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(OperationViews::interactiveVoucherBuilderSection({}, area.context(dark)));
    page.resize(440, page.hasHeightForWidth() ? page.heightForWidth(440) : page.sizeHint().height());
    page.show();
    QCoreApplication::processEvents();
    const QImage shot = page.grab().toImage();
    shot.save(dir + (dark ? QStringLiteral("/voucher_fields_dark.png") : QStringLiteral("/voucher_fields_light.png")));

    for (const char* name : {"voucherProduct", "voucherPrice"}) {
      SCOPED_TRACE(name);
      const auto* edit = page.findChild<QLineEdit*>(QLatin1String(name));
      ASSERT_NE(edit, nullptr);
      const QRect box(edit->mapTo(&page, QPoint(0, 0)), edit->size());
      // Past the typed text the input shows the field's own fill, dark in the dark theme.
      const QColor ground = shot.pixelColor(box.right() - 2, box.center().y());
      EXPECT_EQ(ground.lightness() < 100, dark) << ground.name().toStdString();
      int contrast = 0;
      for (int x = box.left(); x < box.left() + box.width() / 3; ++x)
        for (int y = box.top(); y <= box.bottom(); ++y)
          contrast = std::max(contrast, std::abs(shot.pixelColor(x, y).lightness() - ground.lightness()));
      EXPECT_GT(contrast, 120) << "the typed text stands out from the field";
    }
  }
}

// The marks beside an input ("Cant: 1" before the price, "@" before the e-mail) sit on the middle
// of the input's box, not on its bottom edge.
TEST(FormFieldLook, MarksBesideAnInputSitOnItsMiddle) {
  FormsTest::Area area;
  QWidget page;
  auto* column = new QVBoxLayout(&page);
  column->addWidget(OperationViews::interactiveVoucherBuilderSection({}, area.context(false)));
  page.resize(440, page.hasHeightForWidth() ? page.heightForWidth(440) : page.sizeHint().height());
  page.show();
  QCoreApplication::processEvents();
  const auto middle = [&page](const QWidget* widget) { return widget->mapTo(&page, widget->rect().center()).y(); };
  for (const auto& [mark, input] : {std::pair{"voucherQuantity", "voucherPrice"}, std::pair{"voucherEmailMark", "voucherEmail"}}) {
    SCOPED_TRACE(mark);
    const auto* label = page.findChild<QLabel*>(QLatin1String(mark));
    const auto* edit = page.findChild<QLineEdit*>(QLatin1String(input));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(edit, nullptr);
    const QRect text = label->fontMetrics().boundingRect(label->text());
    const int textMiddle = label->mapTo(&page, QPoint(0, 0)).y() +
                           QStyle::alignedRect(Qt::LeftToRight, label->alignment(), text.size(), label->contentsRect()).center().y();
    EXPECT_NEAR(textMiddle, middle(edit->parentWidget()), 2);
  }
}

}  // namespace
