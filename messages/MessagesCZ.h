#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The system's only message box: Czech captions, a picture and title by kind, any set of nine
// buttons, and the modal result of what closed it.

enum class MessageKind : std::uint8_t {
    Warning = 0,
    Error = 1,
    Information = 2,
    Confirmation = 3,
    Plain = 4
};

// One bit per button; the bits 8, 9 and 11-15 show nothing.
using MessageButtons = std::uint16_t;
namespace MessageButton {
inline constexpr MessageButtons Yes = 1;
inline constexpr MessageButtons No = 2;
inline constexpr MessageButtons OK = 4;
inline constexpr MessageButtons Cancel = 8;
inline constexpr MessageButtons Abort = 16;
inline constexpr MessageButtons Retry = 32;
inline constexpr MessageButtons Ignore = 64;
inline constexpr MessageButtons All = 128;
inline constexpr MessageButtons Help = 1024;
} // namespace MessageButton

using ModalResult = std::int32_t;
namespace ModalResults {
inline constexpr ModalResult None = 0;
inline constexpr ModalResult OK = 1;
inline constexpr ModalResult Cancel = 2;
inline constexpr ModalResult Abort = 3;
inline constexpr ModalResult Retry = 4;
inline constexpr ModalResult Ignore = 5;
inline constexpr ModalResult Yes = 6;
inline constexpr ModalResult No = 7;
inline constexpr ModalResult All = 8;
} // namespace ModalResults

// The help context of the last call; the help button hands it to the help hook.
extern std::int32_t HelpContextId;

// The application's help system: shows the topic with the given context number. The system names
// no help file of its own, so until the application sets a hook a help request shows nothing.
using HelpHook = std::function<void(std::int32_t context)>;
// Returns the hook it replaces, so that a caller can put it back.
HelpHook SetHelpHook(HelpHook hook);
void ShowHelpContext(std::int32_t context);

// text is code page 1250 bytes; CR, LF and CR LF end lines. Blocks until the box closes.
ModalResult ShowMessageForm(const std::string& text, MessageKind kind, MessageButtons buttons,
                            std::int32_t helpContext);
