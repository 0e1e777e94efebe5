// Started by the elevation tests, usually with another token than theirs:
//
//     dbsetup_elevation_recorder <record> <companion> <companion-record> restart|stay [more...]
//
// Each start appends a block to <record>, one item per line (LF): "instance", whether it is
// elevated and whether elevation is offered ("0 1"), whether it is a restart for the rights ("1"),
// its current folder, its ProgramArguments, "end". The first start (no <record> yet) then starts
// "<companion> <companion-record>" with StartDetached and, with "restart", restarts itself with
// RestartElevated, and writes what each gave to <record>.actions: "start <DetachedStart as a
// number>" or "start failure <number>", then "restart ok", "restart failure <number>" or "restart
// not asked".

#include "Elevation.h"
#include "Platform.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string Outcome(const base::Result<platform::DetachedStart>& started)
{
    return started ? std::to_string(static_cast<int>(*started))
                   : "failure " + std::to_string(started.error().Number());
}

std::string Outcome(const base::Result<>& restarted)
{
    return restarted ? std::string("ok") : "failure " + std::to_string(restarted.error().Number());
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments = platform::ProgramArguments(argc, argv);
    if (arguments.size() < 4)
        return 2;
    const std::string& record = arguments[0];
    const bool first = !std::filesystem::exists(record);
    const base::Result<platform::Elevation> elevation = platform::ProcessElevation();
    {
        std::ofstream out(record, std::ios::binary | std::ios::app);
        out << "instance\n";
        if (elevation)
            out << elevation->elevated << ' ' << elevation->offerable << '\n';
        else
            out << "failure " << elevation.error().Number() << '\n';
        out << platform::RestartedForRights(arguments) << '\n';
        out << std::filesystem::current_path().string() << '\n';
        for (const std::string& argument : arguments)
            out << argument << '\n';
        out << "end\n";
        if (!out.flush())
            return 1;
    }
    if (!first)
        return 0;

    std::ofstream actions(record + ".actions", std::ios::binary | std::ios::trunc);
    actions << "start "
            << Outcome(platform::StartDetached(arguments[1] + ' ' + arguments[2], std::nullopt))
            << '\n';
    actions << "restart "
            << (arguments[3] == "restart" ? Outcome(platform::RestartElevated(0))
                                          : std::string("not asked"))
            << '\n';
    return actions.flush() ? 0 : 1;
}
