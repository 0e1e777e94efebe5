#include "FormFont.h"

namespace MessagesCZ {

// Windows has "MS Sans Serif" itself; nothing stands in for it there.
void InstallFormFontSubstitutes() {}

} // namespace MessagesCZ
