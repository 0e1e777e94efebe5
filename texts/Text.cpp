/*
 * Builds a text as a sequence of parts and writes it out in two forms. The constructor splits
 * sentences at each "{}" and converts the words to code page 1250; values and lists are parts of
 * their own. Box joins the bytes as they stand, while Line sends the parts through a LineWriter,
 * which folds line ends in words but not in values and so needs the kinds kept apart.
 */
#include "Text.h"

#include "CodePage1250.h"

Text::Text(std::u16string_view sentences, std::initializer_list<Text> values)
{
    const Text* value = values.begin();
    while (!sentences.empty()) {
        const std::size_t hole = sentences.find(u"{}");
        const std::u16string_view words = sentences.substr(0, hole);
        if (!words.empty())
            parts_.push_back({Part::Kind::Words, CodePage1250::FromUnicode(words).bytes, {}});
        // Without this stop, npos + 2 would wrap round to 1 and the loop would read the last words
        // again.
        if (hole == std::u16string_view::npos)
            break;
        // A hole without a value left is dropped, and values beyond the last hole are ignored.
        if (value != values.end())
            *this += *value++;
        sentences.remove_prefix(hole + 2);
    }
}

Text Text::Value(std::string bytes)
{
    Text text;
    if (!bytes.empty())
        text.parts_.push_back({Part::Kind::Value, std::move(bytes), {}});
    return text;
}

Text Text::Quoted(std::string bytes)
{
    return Value("\"" + bytes + "\"");
}

// An empty list leaves no part, so Line adds neither a blank nor a period for it.
Text Text::List(std::vector<Text> items)
{
    Text text;
    if (!items.empty())
        text.parts_.push_back({Part::Kind::List, {}, std::move(items)});
    return text;
}

Text& Text::operator+=(const Text& more)
{
    parts_.insert(parts_.end(), more.parts_.begin(), more.parts_.end());
    return *this;
}

std::string Text::Box() const
{
    std::string box;
    for (const Part& part : parts_) {
        box += part.bytes;
        for (const Text& item : part.items)
            box += "\r" + item.Box();
    }
    return box;
}

// Writes a text on one line: a run of line ends is one blank, and a list that ends a sentence
// gets the period that the box's layout stood for.
class Text::LineWriter
{
public:
    void Words(std::string_view words)
    {
        for (const char c : words) {
            if (c == '\r')
                LineEnd();
            else
                Put(c);
        }
    }
    void Value(std::string_view bytes)
    {
        for (const char c : bytes)
            Put(c);
    }
    void LineEnd()
    {
        EndList();
        // The blank is only noted here, so several line ends in a row make one and a last one
        // leaves nothing.
        blank_ = true;
    }
    void ListSeparator() { line_ += ", "; }
    void ListEnded() { listEnded_ = true; }
    std::string Done()
    {
        EndList();
        return std::move(line_);
    }

private:
    // Any byte written after a list shows that the sentence goes on, so the pending period is
    // dropped. A noted blank is written only between two bytes that are not blanks: "a\r\rb"
    // becomes "a b".
    void Put(char c)
    {
        listEnded_ = false;
        if (blank_ && !line_.empty() && line_.back() != ' ' && c != ' ')
            line_ += ' ';
        blank_ = false;
        line_ += c;
    }
    void EndList()
    {
        if (listEnded_ && !line_.empty() && line_.back() != '.')
            line_ += '.';
        listEnded_ = false;
    }

    std::string line_;
    bool blank_ = false;
    bool listEnded_ = false;
};

// Nested items share one writer, so its pending blank and period carry over between them. "Files:"
// followed by a list of "a" and "b" becomes "Files: a, b.", where Box gives "Files:\ra\rb".
void Text::WriteLine(LineWriter& line) const
{
    for (const Part& part : parts_) {
        switch (part.kind) {
        case Part::Kind::Words:
            line.Words(part.bytes);
            break;
        case Part::Kind::Value:
            line.Value(part.bytes);
            break;
        case Part::Kind::List:
            line.LineEnd();
            for (std::size_t i = 0; i < part.items.size(); ++i) {
                if (i > 0)
                    line.ListSeparator();
                part.items[i].WriteLine(line);
            }
            line.ListEnded();
            break;
        }
    }
}

std::string Text::Line() const
{
    LineWriter line;
    WriteLine(line);
    return line.Done();
}
