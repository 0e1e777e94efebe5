#pragma once

#include <QIcon>
#include <QImage>

// The program's pictures, drawn in code: no image file and no image plugin is needed to show
// them, they are the same on every platform, and they are drawn anew for every size and screen
// scale, so they stay sharp at 150% and 200% as well as at 100%.
enum class Picture {
    // Button glyphs, 18 by 18.
    OkGlyph,     // green check mark (OK, Ano)
    NoGlyph,     // red no-entry sign (Ne)
    CancelGlyph, // red cross (Storno, Přerušit)
    RetryGlyph,  // two circling arrows
    IgnoreGlyph, // walking figure
    AllGlyph,    // double check mark
    HelpGlyph,   // question mark
    // Message pictures, 32 by 32.
    InformationIcon,
    ErrorIcon,
    QuestionIcon,
    WarningIcon, // yellow triangle with an exclamation mark; also the application's icon
};

namespace Pictures {

// The size the picture is designed at, in device-independent pixels.
int DesignSize(Picture picture);

// An icon that draws the picture at whatever size and scale it is asked for. Its disabled form
// is the picture's outline in grey over a white shadow, as disabled glyphs look on Windows.
QIcon PictureIcon(Picture picture);

// The picture drawn into a square image of that many pixels, on a transparent background.
QImage RenderPicture(Picture picture, int pixels);

} // namespace Pictures
