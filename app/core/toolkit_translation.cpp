/*
 * Loads Qt's Spanish catalogue into the application object, which must exist before the call;
 * after a success, a static pointer makes later calls return at once.
 */
#include "core/toolkit_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace ToolkitTranslation {

bool installSpanish() {
  static QTranslator* installed = nullptr;
  if (installed) return true;
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    qWarning("[ToolkitTranslation] Qt's Spanish translation (qtbase_es) is not installed");
    // The static pointer is still null here, so a later call tries again.
    delete translator;
    return false;
  }
  installed = translator;
  return true;
}

}  // namespace ToolkitTranslation
