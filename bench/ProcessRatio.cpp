// Runs two programs alternately, several times each, and compares their CPU time (user and
// system) and peak memory (maximum resident set) as the kernel accounts them to each process.
//
//     bench_process_ratio <repetitions> <program> <yardstick>
//
// prints the median of each figure for both programs and the median of the ratios program /
// yardstick taken run by run, so that a drift in the machine's load affects both sides of each
// ratio alike. Each program runs once before the measured runs, so both start with warm caches.
// A program may be a command with arguments, separated by blanks ("wine dbsetup.exe" measures a
// Windows program, the Wine process being the Windows process); what it prints is dropped. A start
// that fails is said on stderr and tried again, twice at most: under Wine a start now and then
// fails before the program runs, which says nothing of the program.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Usage
{
    double cpuMs;
    double peakKb;
};

std::vector<std::string> Words(const char* command)
{
    std::istringstream stream(command);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

std::optional<Usage> RunOnce(const char* program)
{
    std::vector<std::string> words = Words(program);
    std::vector<char*> arguments;
    for (std::string& word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int nowhere = ::open("/dev/null", O_WRONLY);
        ::dup2(nowhere, STDOUT_FILENO);
        ::execvp(arguments[0], arguments.data());
        std::perror(arguments[0]);
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) {
        std::perror("bench_process_ratio");
        std::exit(1);
    }
    if (WIFSIGNALED(status)) {
        std::fprintf(stderr, "bench_process_ratio: %s ended by signal %d\n", program,
                     WTERMSIG(status));
        return std::nullopt;
    }
    if (WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_process_ratio: %s ended with exit code %d\n", program,
                     WEXITSTATUS(status));
        return std::nullopt;
    }
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return Usage{ms(usage.ru_utime) + ms(usage.ru_stime), static_cast<double>(usage.ru_maxrss)};
}

Usage Run(const char* program)
{
    constexpr int kTries = 3;
    for (int tried = 1; tried <= kTries; ++tried) {
        if (const std::optional<Usage> usage = RunOnce(program))
            return *usage;
        if (tried < kTries)
            std::fprintf(stderr, "bench_process_ratio: started again\n");
    }
    std::fprintf(stderr, "bench_process_ratio: %s failed %d times\n", program, kTries);
    std::exit(1);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 4 || std::atoi(argv[1]) < 1) {
        std::fputs("usage: bench_process_ratio <repetitions> <program> <yardstick>\n", stderr);
        return 2;
    }
    const int repetitions = std::atoi(argv[1]);
    const char* programs[2] = {argv[2], argv[3]};
    std::vector<double> cpu[2], peak[2], cpuRatio, peakRatio;
    for (const char* program : programs)
        Run(program);
    for (int run = 0; run < repetitions; ++run) {
        for (int which = 0; which < 2; ++which) {
            const Usage usage = Run(programs[which]);
            cpu[which].push_back(usage.cpuMs);
            peak[which].push_back(usage.peakKb);
        }
        cpuRatio.push_back(cpu[0].back() / cpu[1].back());
        peakRatio.push_back(peak[0].back() / peak[1].back());
    }
    for (int which = 0; which < 2; ++which)
        std::printf("%-12s CPU %7.1f ms   peak memory %8.0f kB   (median of %d)\n",
                    which == 0 ? "program" : "yardstick", Median(cpu[which]), Median(peak[which]),
                    repetitions);
    std::printf("ratio        CPU %7.3f      peak memory %8.3f\n", Median(cpuRatio),
                Median(peakRatio));
    return 0;
}
