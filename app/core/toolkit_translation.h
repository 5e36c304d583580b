#pragma once
// The toolkit's own words (standard buttons, its dialogs) in Spanish, like every text of ours.
namespace ToolkitTranslation {
// Installs Qt's Spanish translation from Qt's translations folder, once; false when it is not
// there, and those words stay in English.
bool installSpanish();
}  // namespace ToolkitTranslation
