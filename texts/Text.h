#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// A text the user reads, whole sentences with their values filled in, as both front ends show it:
// the dialog in a message box, where '\r' ends a line ("\r\r" leaves one empty), and dbsetup-cli on
// one line, where each line end is a space and a list runs on with commas. Texts are code page
// 1250 bytes, as the message box and the settings hold them.
class Text
{
public:
    Text() = default;
    // sentences: Czech as the source spells it, with '\r' where the box ends a line; each "{}"
    // takes the next of values.
    explicit Text(std::u16string_view sentences, std::initializer_list<Text> values = {});

    // A value as it is (a path, a name, a number), which neither form changes.
    static Text Value(std::string bytes);
    // A value in double quotes, as every path and name is told.
    static Text Quoted(std::string bytes);
    // Items the box shows one a line, each after a line end of its own, so that a list that
    // follows a line end stands after an empty line; on one line they are told after a space,
    // with commas between them, and a period where the sentence ends with them.
    static Text List(std::vector<Text> items);

    Text& operator+=(const Text& more);
    friend Text operator+(Text first, const Text& second) { return first += second; }
    bool Empty() const { return parts_.empty(); }

    // As the message box shows it.
    std::string Box() const;
    // On one line, with no line end and no run of blanks.
    std::string Line() const;

private:
    struct Part
    {
        enum class Kind { Words, Value, List };
        Kind kind;
        std::string bytes;
        std::vector<Text> items;
    };
    class LineWriter;
    void WriteLine(LineWriter& line) const;

    std::vector<Part> parts_;
};
