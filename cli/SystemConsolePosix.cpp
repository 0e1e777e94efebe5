#include "SystemConsole.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace SystemConsole {
namespace {

void WriteAll(int descriptor, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = ::write(descriptor, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        // A closed pipe or a full disk: nothing else can tell it.
        if (written <= 0)
            return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

class PosixConsole final : public TCliConsole
{
public:
    void Out(std::string_view text) override { WriteAll(STDOUT_FILENO, text); }
    void Err(std::string_view text) override { WriteAll(STDERR_FILENO, text); }

    std::optional<std::string> ReadLine(std::size_t limit) override
    {
        std::string line;
        bool any = false;
        char byte = 0;
        // Byte by byte: what follows the line stays in the input for whoever reads it next.
        while (line.size() <= limit) {
            const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            any = true;
            if (byte == '\n')
                break;
            line += byte;
        }
        return EndedLine(std::move(line), any, limit);
    }
};

} // namespace

std::vector<std::string> Arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

std::unique_ptr<TCliConsole> Open()
{
    return std::make_unique<PosixConsole>();
}

} // namespace SystemConsole
