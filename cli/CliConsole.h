#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Where dbsetup-cli talks: standard output and error, and standard input for the password. Texts
// are UTF-8; each system shows them in its own way (SystemConsole.h).
class TCliConsole
{
public:
    virtual ~TCliConsole() = default;
    virtual void Out(std::string_view text) = 0;
    virtual void Err(std::string_view text) = 0;
    // The first line of standard input, without its line break (LF, or CR LF); at most limit + 1
    // bytes of it, so that a longer one shows. Nothing when the input ends before its first byte.
    virtual std::optional<std::string> ReadLine(std::size_t limit) = 0;
};
