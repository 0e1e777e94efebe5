// The file work of a save, timed by wall clock (the flushes to disk are part of it):
//
// - one INI write into a large file (read, edit, replacement), against copying the same
//   file through the same file layer (read, write, rename), at 1, 2, 5 and 10 MB;
// - the whole save without its message boxes, on small files of realistic size.
//
// After the runs it prints the figures that matter with their targets.

#include "FileLimits.h"
#include "FileReading.h"
#include "FileSystem.h"
#include "FileTransaction.h"
#include "IniFile.h"
#include "PasswordFileFormat.h"
#include "SettingsFiles.h"
#include "SettingsSave.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

// A folder of its own beside the system's temporary files, removed at the end.
class Folder
{
public:
    Folder()
    {
        std::string pattern = (fs::temp_directory_path() / "dbsetup-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a folder for the benchmark");
        path_ = pattern;
    }
    ~Folder() { fs::remove_all(path_); }

    std::string File(const char* name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// About megabytes MB in sections of 100 bytes, 100,000 of them in 10 MB.
std::string LargeIni(int megabytes)
{
    const int sections = megabytes * 10000;
    std::string content;
    content.reserve(static_cast<std::size_t>(sections) * 100);
    char line[128];
    for (int section = 0; section < sections; ++section) {
        std::snprintf(line, sizeof line, "[Section %06d]\r\nKey=%075d\r\n", section, section);
        content += line;
    }
    return content;
}

std::string LastSection(int megabytes)
{
    char name[32];
    std::snprintf(name, sizeof name, "Section %06d", megabytes * 10000 - 1);
    return name;
}

// The key sits in the last section, so the write reads through the whole file to find it.
void IniWrite(benchmark::State& state)
{
    const int megabytes = static_cast<int>(state.range(0));
    const Folder folder;
    const std::string path = folder.File("large.ini");
    WriteFile(path, LargeIni(megabytes));
    const std::string section = LastSection(megabytes);
    std::int64_t round = 0;
    for (auto _ : state) {
        // A new value each time, so every write replaces the file: read, edited, written whole.
        const base::Result<std::string> content = storage::ReadFile(path);
        IniFile ini(content ? *content : std::string());
        const TIniValue value[] = {{"Key", std::to_string(++round)}};
        ini.WriteTexts(section, value);
        if (!content || !storage::WriteFile(path, ini.Content()))
            state.SkipWithError("the write failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}

void CopyFile(benchmark::State& state)
{
    const int megabytes = static_cast<int>(state.range(0));
    const Folder folder;
    const std::string path = folder.File("large.ini");
    WriteFile(path, LargeIni(megabytes));
    std::int64_t round = 0;
    for (auto _ : state) {
        // A buffer of its own each time, as the INI write has; its last byte changed each time, so
        // that every write replaces the file (one that holds its content already is not written).
        base::Result<std::string> content = storage::ReadFile(path);
        if (!content || content->empty()) {
            state.SkipWithError("the copy failed");
            break;
        }
        content->back() = ++round % 2 ? ';' : '\n';
        if (!storage::WriteFile(path, *content))
            state.SkipWithError("the copy failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}

// What OK does once the user has said Yes, the message boxes left out: the checks, then the writes
// under the save lock.
void WholeSave(benchmark::State& state)
{
    using namespace SettingsKeys;
    const Folder folder;
    WriteFile(folder.File("dbsetup.ini"),
              "[Ini]\r\nAdresa=DB.ini\r\nPassw=DB.dat\r\nSekce=Datab\xE1ze\r\nBin=1\r\n"
              "Jm\xE9no po\xE8\xEDta\xE8"
              "e v hlavi\xE8"
              "ce=0\r\n");
    WriteFile(folder.File("DB.ini"), "; database of the companion\r\n[Datab\xE1ze]\r\n"
                                     "Host=db.example.cz\r\nUser=ucetni\r\nDatabase=firma\r\n"
                                     "MaxSegmentSQL=65536\r\nMinZip=131072\r\n\r\n"
                                     "[Archiv]\r\nCesta=C:\\Data\\Archiv\r\nDny=30\r\n");
    WriteFile(folder.File("DB.dat"), PasswordFileFormat::Encode(4711, "tajn\xE9 heslo"));
    const std::string programDir = fs::path(folder.File("dbsetup.ini")).parent_path().string();
    const TSettings settings =
        Settings::ReadSettings({programDir, folder.File("dbsetup.ini"), folder.File("dbsetup")});

    std::int32_t round = 0;
    for (auto _ : state) {
        // Values that change every round, so every write replaces its file.
        const std::string suffix = std::to_string(++round % 2);
        const TFieldTexts fields{"db" + suffix + ".example.cz",
                                 "ucetni" + suffix,
                                 "tajn\xE9 heslo" + suffix,
                                 "firma" + suffix,
                                 65536 + round % 2,
                                 131072 + round % 2};
        if (!Settings::SaveSettings(settings, fields))
            state.SkipWithError("the save failed");
    }
}

BENCHMARK(IniWrite)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CopyFile)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WholeSave)->Unit(benchmark::kMillisecond)->UseRealTime();

struct Times
{
    double real = 0; // wall clock, ms
    double cpu = 0;  // this process's CPU time, ms
};

// Keeps the median of each benchmark (the plain result when there are no repetitions) by name:
// "IniWrite/10", "WholeSave".
class Collector : public benchmark::ConsoleReporter
{
public:
    Collector() : ConsoleReporter(OO_Tabular) {}

    std::map<std::string, Times> medians;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!run.error_occurred && (median || run.repetitions <= 1)) {
                std::string name = run.run_name.function_name;
                if (!run.run_name.args.empty())
                    name += "/" + run.run_name.args;
                medians[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// The flushes to disk make the wall clock of the file benchmarks depend on the disk and on
// whoever else uses it, so each figure is given in CPU time too.
void PrintFigures(const std::map<std::string, Times>& ms)
{
    for (const char* name : {"IniWrite/1", "IniWrite/10", "CopyFile/10", "WholeSave"})
        if (!ms.contains(name))
            return; // a filtered run: no figures
    const auto both = [](const char* what, auto figure) {
        std::printf("%s: %.2f wall clock, %.2f CPU", what, figure(&Times::real),
                    figure(&Times::cpu));
    };
    both("INI write into 10 MB / copy of the file", [&ms](double Times::*time) {
        return ms.at("IniWrite/10").*time / (ms.at("CopyFile/10").*time);
    });
    std::printf(" (target at most 3)\n");
    std::printf("INI write, time per MB relative to 1 MB (1.00 is linear), wall clock / CPU:");
    for (const int size : {2, 5, 10}) {
        const Times& at = ms.at("IniWrite/" + std::to_string(size));
        std::printf("  %d MB: %.2f / %.2f", size, at.real / size / ms.at("IniWrite/1").real,
                    at.cpu / size / ms.at("IniWrite/1").cpu);
    }
    std::printf("\n");
    both("Whole save without the message boxes, ms",
         [&ms](double Times::*time) { return ms.at("WholeSave").*time; });
    std::printf(" (target under 5 ms)\n");
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    PrintFigures(collector.medians);
    return 0;
}
