#pragma once

#include "Text.h"

#include <cstdint>
#include <string_view>

// What a message is, which the box shows by its title and picture and dbsetup-cli by the word
// its line starts with.
enum class MessageKind : std::uint8_t {
    Warning = 0,
    Error = 1,
    Information = 2,
    Confirmation = 3,
    Plain = 4
};

// One message: a box of the dialog, a line of dbsetup-cli.
struct TMessage
{
    MessageKind kind;
    // What happened, whatever the words: stable, for scripts (MessageCodes.h).
    std::string_view code;
    Text text;
};
