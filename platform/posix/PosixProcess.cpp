#include "Process.h"

#include <cerrno>
#include <csignal>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace platform {
namespace {

// When the process started, in clock ticks since the system's start (field 22 of its stat
// line); 0 when the system will not tell.
std::uint64_t StartOf(std::uint64_t process)
{
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return 0;
    // The command's name, in parentheses, may hold anything; the fields follow its last ')'.
    const std::size_t end = line.rfind(')');
    if (end == std::string::npos)
        return 0;
    std::istringstream fields(line.substr(end + 2));
    std::string field;
    // The state is field 3; the start time field 22.
    for (int index = 3; index < 22 && fields >> field; ++index) {
    }
    std::uint64_t started = 0;
    fields >> started;
    return started;
}

} // namespace

ProcessId ThisProcess()
{
    const auto number = static_cast<std::uint64_t>(::getpid());
    return {number, StartOf(number)};
}

bool ProcessRunning(const ProcessId& process)
{
    if (process.number == 0 || process.number > static_cast<std::uint64_t>(INT32_MAX))
        return false;
    if (::kill(static_cast<pid_t>(process.number), 0) != 0 && errno == ESRCH)
        return false;
    // Another process that got the number since is not the one that held it.
    const std::uint64_t started = StartOf(process.number);
    return started == 0 || process.started == 0 || started == process.started;
}

std::string UserName()
{
    if (const passwd* user = ::getpwuid(::geteuid()); user != nullptr && user->pw_name != nullptr)
        return user->pw_name;
    return {};
}

} // namespace platform
