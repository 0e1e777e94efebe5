#pragma once

// The pictures compiled into the program from resources.qrc. The resources of a static library are
// linked in only when something refers to them, so call Register before the first use of a path.
namespace Resources {

void Register();

// Button glyphs, 18 by 18; QIcon greys them itself for a disabled button.
inline constexpr char OkGlyph[] = ":/glyphs/ok.svg";         // green check mark (OK, Ano)
inline constexpr char NoGlyph[] = ":/glyphs/no.svg";         // red no-entry sign (Ne)
inline constexpr char CancelGlyph[] = ":/glyphs/cancel.svg"; // red cross (Storno, Přerušit)
inline constexpr char RetryGlyph[] = ":/glyphs/retry.svg";   // two circling arrows
inline constexpr char IgnoreGlyph[] = ":/glyphs/ignore.svg"; // walking figure
inline constexpr char AllGlyph[] = ":/glyphs/all.svg";       // double check mark
inline constexpr char HelpGlyph[] = ":/glyphs/help.svg";     // question mark

// Pictures, 32 by 32.
inline constexpr char InformationIcon[] = ":/icons/information.svg";
inline constexpr char ErrorIcon[] = ":/icons/error.svg";
inline constexpr char QuestionIcon[] = ":/icons/question.svg";
// Yellow triangle with an exclamation mark; also the application's icon.
inline constexpr char WarningIcon[] = ":/icons/warning.svg";

} // namespace Resources
