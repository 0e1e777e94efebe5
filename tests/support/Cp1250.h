#pragma once

#include "CodePage1250.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

// Code page 1250 text written readably: "Databáze"_cp1250 is the bytes "Datab\xE1ze". The core
// takes every text as code page 1250 bytes; the test sources are UTF-8.
inline std::string operator""_cp1250(const char* utf8, std::size_t length)
{
    const std::optional<std::string> text = CodePage1250::FromUtf8({utf8, length});
    if (!text)
        throw std::invalid_argument("not in code page 1250: " + std::string(utf8, length));
    return *text;
}
