#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

// One key of a section and the text it is to hold, as it goes into the file.
struct TIniValue
{
    std::string_view key;
    std::string value;
};

// An INI file's content, read once, with the reading and writing rules of the Windows profile
// functions (PrivateProfile), through which the companion reads the same files. Texts are code
// page 1250 bytes.
class IniFile
{
public:
    IniFile() = default;
    explicit IniFile(std::string content) : content_(std::move(content)) {}
    IniFile(const IniFile& other) : content_(other.content_) {}
    IniFile& operator=(const IniFile& other)
    {
        content_ = other.content_;
        sections_.clear();
        return *this;
    }

    const std::string& Content() const { return content_; }

    std::string ReadText(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const;
    // Any non-zero integer is on; a word such as True is no integer.
    bool ReadSwitch(std::string_view section, std::string_view key, bool defaultValue) const;

    // Whether the values can be written into section so that a read finds them again: no name or
    // value that would change the file's structure.
    static bool CanWrite(std::string_view section, std::span<const TIniValue> values);
    // Writes the values into section in their order, as they are, as the profile functions write
    // them; every other byte of the file stays, and so does a key that reads as its value
    // already. Requires CanWrite.
    void WriteTexts(std::string_view section, std::span<const TIniValue> values);

    // A value as the file holds it: an integer in decimal, a switch as 1 or 0.
    static std::string IntegerText(std::int32_t value);
    static std::string SwitchText(bool value);

private:
    // The text the keys of section are read from: its lines alone, once found.
    std::string_view TextOf(std::string_view section) const;

    std::string content_;
    // Where each section read so far lies in content_: reading a large file's keys goes through
    // the file once.
    mutable std::map<std::string, std::string_view, std::less<>> sections_;
};
