#include "core/toolkit_translation.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <gtest/gtest.h>

namespace {

// The notices the application shows are the toolkit's own boxes: their buttons speak Spanish too.
TEST(ToolkitTranslation, StandardButtonsReadInSpanish) {
  ASSERT_TRUE(ToolkitTranslation::installSpanish());
  ASSERT_TRUE(ToolkitTranslation::installSpanish());
  QMessageBox box(QMessageBox::Information, QStringLiteral("Aviso"), QStringLiteral("Texto"),
                  QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("Aceptar"));
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Cancelar"));
}

}  // namespace
