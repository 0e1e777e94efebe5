#pragma once

#include "Message.h"

#include <cstdint>
#include <functional>
#include <string>

// The system's only message box: Czech captions, a picture and title by kind (MessageKind, in
// Message.h), any set of nine buttons, and the modal result of what closed it.

// A set of buttons, one bit each; the bits 8, 9 and 11-15 show nothing.
enum class MessageButtons : std::uint16_t {
    None = 0,
    Yes = 1,
    No = 2,
    OK = 4,
    Cancel = 8,
    Abort = 16,
    Retry = 32,
    Ignore = 64,
    All = 128,
    Help = 1024
};

constexpr MessageButtons operator|(MessageButtons first, MessageButtons second)
{
    return static_cast<MessageButtons>(static_cast<std::uint16_t>(first) |
                                       static_cast<std::uint16_t>(second));
}

// Whether the set holds every button of buttons.
constexpr bool Holds(MessageButtons set, MessageButtons buttons)
{
    return (static_cast<std::uint16_t>(set) & static_cast<std::uint16_t>(buttons)) ==
           static_cast<std::uint16_t>(buttons);
}

enum class ModalResult : std::int32_t {
    None = 0,
    OK = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7,
    All = 8
};

// The application's help system: shows the topic with the given context number.
using HelpHook = std::function<void(std::int32_t context)>;

namespace MessagesCZ {

// The help context of the last call; the help button hands it to the help hook.
extern std::int32_t HelpContextId;

// The system names no help file of its own, so until the application sets a hook a help request
// shows nothing.
void SetHelpHook(HelpHook hook);
void ShowHelpContext(std::int32_t context);

// text is code page 1250 bytes; CR, LF and CR LF end lines. Blocks until the box closes.
ModalResult ShowMessageForm(const std::string& text, MessageKind kind, MessageButtons buttons,
                            std::int32_t helpContext);

// A message of the texts (FormTexts.h) in a box of its kind.
ModalResult ShowMessage(const TMessage& message, MessageButtons buttons = MessageButtons::OK);

// Asks Yes or No of something that needs an administrator's rights: "Ano" carries the system's
// shield, where the system has one, as Windows marks what asks for elevation.
ModalResult AskForAdministratorRights(const std::string& text);

} // namespace MessagesCZ
