#include "IniFile.h"

#include "PrivateProfile.h"

#include <utility>

namespace {

std::optional<std::uint32_t> ParseDigits(std::string_view digits, unsigned base,
                                         std::uint32_t limit)
{
    if (digits.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : digits) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
        if (value > (limit - digit) / base)
            return std::nullopt;
        value = value * base + digit;
    }
    return value;
}

} // namespace

IniWriteError::IniWriteError(std::string path, std::optional<platform::Failure> failure)
    : std::runtime_error("cannot write " + path), path_(std::move(path)), failure_(failure)
{
}

// Leading spaces (tabs are no blanks here), an optional sign, then decimal digits, or hexadecimal
// digits after "$" or "0x". Hexadecimal spells a 32-bit pattern, so "$FFFFFFFF" is -1, and a sign
// before it negates that pattern, as the classic integer conversion of these files does.
std::optional<std::int32_t> ParseIniInteger(std::string_view text)
{
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(start);
    const bool negative = text.front() == '-';
    if (negative || text.front() == '+')
        text.remove_prefix(1);

    if (text.starts_with('$') || text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(text.front() == '$' ? 1 : 2);
        const std::optional<std::uint32_t> pattern = ParseDigits(text, 16, 0xFFFFFFFFu);
        if (!pattern)
            return std::nullopt;
        return static_cast<std::int32_t>(negative ? 0u - *pattern : *pattern);
    }
    const std::optional<std::uint32_t> magnitude =
        ParseDigits(text, 10, negative ? 0x80000000u : 0x7FFFFFFFu);
    if (!magnitude)
        return std::nullopt;
    return static_cast<std::int32_t>(negative ? 0u - *magnitude : *magnitude);
}

IniFile::IniFile(std::string path, platform::ProfileBackend& backend)
    : IniFile(std::move(path), std::nullopt, backend)
{
}

IniFile::IniFile(std::string path, std::optional<platform::Failure> refusal,
                 platform::ProfileBackend& backend)
    : path_(std::move(path)), refusal_(refusal), backend_(&backend)
{
}

std::string IniFile::ReadText(std::string_view section, std::string_view key,
                              std::string_view defaultValue) const
{
    if (refusal_)
        return std::string(defaultValue);
    return backend_->ReadString(path_, section, key, defaultValue);
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t defaultValue) const
{
    return ParseIniInteger(ReadText(section, key, "")).value_or(defaultValue);
}

bool IniFile::ReadSwitch(std::string_view section, std::string_view key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteText(std::string_view section, std::string_view key, std::string_view value)
{
    if (refusal_)
        throw IniWriteError(path_, refusal_);
    if (!PrivateProfile::IsWritable(section, key, value))
        throw IniWriteError(path_, std::nullopt);
    if (std::optional<platform::Failure> failure =
            backend_->WriteString(path_, section, key, value))
        throw IniWriteError(path_, failure);
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value)
{
    WriteText(section, key, std::to_string(value));
}

void IniFile::WriteSwitch(std::string_view section, std::string_view key, bool value)
{
    WriteText(section, key, value ? "1" : "0");
}
