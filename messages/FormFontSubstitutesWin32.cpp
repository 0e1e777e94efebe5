#include "FormFont.h"

// Windows has "MS Sans Serif" itself; nothing stands in for it there.
void InstallFormFontSubstitutes() {}
