#include "ArgumentSplitting.h"
#include "CodePage1250.h"
#include "Platform.h"
#include "SystemFailure.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace platform {
using base::Failure;
using base::Result;

namespace {

// A NetBIOS name holds at most 15 characters.
constexpr std::size_t kComputerNameLength = 15;

bool IsNameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

// What the child reports through the pipe when it could not start the program. Only
// async-signal-safe calls are made between fork and exec: everything is prepared before.
[[noreturn]] void ReportAndExit(int reportPipe)
{
    const int error = errno;
    [[maybe_unused]] const auto written = write(reportPipe, &error, sizeof error);
    _exit(127);
}

void CloseRange(unsigned first, unsigned last, long openMax)
{
    if (close_range(first, last, 0) == 0)
        return;
    for (long fd = first; fd <= static_cast<long>(last) && fd < openMax; ++fd)
        close(static_cast<int>(fd));
}

struct Launch
{
    const char* program;
    char* const* argv;
    const char* directory; // null: stay in ours
    long openMax;
};

// The process that becomes the program: a session of its own, stdin from /dev/null, default
// signal handling and nothing inherited above stderr, as a detached process on Windows gets.
[[noreturn]] void BecomeProgram(const Launch& launch, int reportPipe)
{
    // The pipe must survive stdin being replaced and everything above stderr being closed.
    if (reportPipe <= STDERR_FILENO) {
        const int moved = fcntl(reportPipe, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        if (moved < 0)
            ReportAndExit(reportPipe);
        reportPipe = moved;
    }
    setsid();
    const int null = open("/dev/null", O_RDONLY);
    if (null < 0 || dup2(null, STDIN_FILENO) < 0)
        ReportAndExit(reportPipe);
    if (null != STDIN_FILENO)
        close(null);
    const auto keep = static_cast<unsigned>(reportPipe);
    if (keep > STDERR_FILENO + 1)
        CloseRange(STDERR_FILENO + 1, keep - 1, launch.openMax);
    CloseRange(keep + 1, UINT_MAX, launch.openMax);

    struct sigaction defaultAction = {};
    defaultAction.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        sigaction(signal, &defaultAction, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);

    if (launch.directory != nullptr && chdir(launch.directory) != 0)
        ReportAndExit(reportPipe);
    execvp(launch.program, launch.argv);
    ReportAndExit(reportPipe);
}

} // namespace

std::string_view PathDelimiters()
{
    return "/";
}

char DirectorySeparator()
{
    return '/';
}

std::string ExecutablePathAsSpelled()
{
    std::string utf8(256, '\0');
    while (true) {
        const ssize_t length = readlink("/proc/self/exe", utf8.data(), utf8.size());
        if (length < 0)
            return {};
        if (static_cast<std::size_t>(length) < utf8.size()) {
            utf8.resize(static_cast<std::size_t>(length));
            return utf8;
        }
        utf8.resize(utf8.size() * 2);
    }
}

std::string ExecutablePath()
{
    return CodePage1250::FromUtf8(ExecutablePathAsSpelled()).value_or(std::string());
}

std::optional<std::string> ComputerName()
{
    char buffer[256] = {};
    if (gethostname(buffer, sizeof buffer - 1) != 0)
        return std::nullopt;
    std::string_view host(buffer);
    host = host.substr(0, host.find('.')).substr(0, kComputerNameLength);
    if (host.empty())
        return std::nullopt;
    std::string name;
    for (char c : host)
        name += IsNameCharacter(c)
                    ? static_cast<char>(CodePage1250::ToUpper(static_cast<unsigned char>(c)))
                    : '_';
    return name;
}

std::string UpperCase(std::string text)
{
    return CodePage1250::ToUpper(std::move(text));
}

std::optional<std::uint64_t> FileSizeLimit()
{
    rlimit limit = {};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

Result<DetachedStart> StartDetached(const std::string& commandLine,
                                    const std::optional<std::string>& workingDirectory)
{
    std::vector<std::string> arguments = ArgumentSplitting::SplitArguments(commandLine);
    if (arguments.empty())
        return SystemFailure(ENOENT);
    for (std::string& argument : arguments)
        argument = CodePage1250::ToUtf8(argument);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // Windows finds a program given by a relative path from our directory, not from the one the
    // process is started in.
    std::string program = arguments.front();
    if (program.find('/') != std::string::npos && !program.starts_with('/')) {
        std::error_code error;
        const std::filesystem::path ours = std::filesystem::current_path(error);
        if (error)
            return SystemFailure(error.value());
        program = ours.string() + '/' + program;
    }
    const std::optional<std::string> directory =
        workingDirectory ? std::optional(CodePage1250::ToUtf8(*workingDirectory)) : std::nullopt;
    const Launch launch{program.c_str(), argv.data(), directory ? directory->c_str() : nullptr,
                        sysconf(_SC_OPEN_MAX)};

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return SystemFailure(errno);
    // No handler of ours may run in a child before its dispositions are reset.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        // The intermediate child ends at once, so the program is nobody's child and no zombie
        // of ours remains.
        const pid_t grandchild = fork();
        if (grandchild < 0)
            ReportAndExit(report[1]);
        if (grandchild > 0)
            _exit(0);
        BecomeProgram(launch, report[1]);
    }
    const int forkError = errno;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    close(report[1]);
    if (child < 0) {
        close(report[0]);
        return SystemFailure(forkError);
    }
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes without a word when exec succeeds; otherwise the child sends its errno.
    int childError = 0;
    ssize_t received;
    while ((received = read(report[0], &childError, sizeof childError)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (received == 0)
        return DetachedStart::Direct;
    return received == sizeof childError ? SystemFailure(childError) : Failure::Unexpected();
}

} // namespace platform
