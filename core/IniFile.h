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

// The content of an INI file held elsewhere, which outlives the view, read with the reading
// rules of the Windows profile functions (PrivateProfile), through which the companion reads the
// same files. Texts are code page 1250 bytes.
class IniView
{
public:
    explicit IniView(std::string_view content) : content_(content) {}

    std::string ReadText(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const;
    // Any non-zero integer is on; a word such as True is no integer.
    bool ReadSwitch(std::string_view section, std::string_view key, bool defaultValue) const;

private:
    // The text the keys of section are read from: its lines alone, once found.
    std::string_view TextOf(std::string_view section) const;

    std::string_view content_;
    // Where each section read so far lies in content_: reading a large file's keys goes through
    // the file once.
    mutable std::map<std::string, std::string_view, std::less<>> sections_;
};

// An INI file's content, owned, read as IniView reads it and written as the profile functions
// write it.
class IniFile
{
public:
    IniFile() = default;
    explicit IniFile(std::string content) : content_(std::move(content)) {}
    IniFile(const IniFile& other) : content_(other.content_) {}
    IniFile& operator=(const IniFile& other)
    {
        content_ = other.content_;
        view_ = IniView(content_);
        return *this;
    }

    const std::string& Content() const { return content_; }

    std::string ReadText(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const
    {
        return view_.ReadText(section, key, defaultValue);
    }
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const
    {
        return view_.ReadInteger(section, key, defaultValue);
    }
    bool ReadSwitch(std::string_view section, std::string_view key, bool defaultValue) const
    {
        return view_.ReadSwitch(section, key, defaultValue);
    }

    // Whether the values can be written into section so that a read finds them again: no name or
    // value that would change the file's structure.
    static bool CanWrite(std::string_view section, std::span<const TIniValue> values);
    // Writes the values into section in their order, as they are, as the profile functions write
    // them; every other byte of the file stays, and so does a key that reads as its value
    // already. Requires CanWrite.
    void WriteTexts(std::string_view section, std::span<const TIniValue> values);
    // content as WriteTexts leaves it, made with one copy of a large file, not one per key.
    static std::string Written(std::string_view content, std::string_view section,
                               std::span<const TIniValue> values);

    // A value as the file holds it: an integer in decimal, a switch as 1 or 0.
    static std::string IntegerText(std::int32_t value);
    static std::string SwitchText(bool value);

private:
    std::string content_;
    IniView view_{content_};
};
