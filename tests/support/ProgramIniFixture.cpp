#include "ProgramIniFixture.h"

#include "CommonUtils.h"
#include "FileSystem.h"
#include "Platform.h"
#include "SaveLock.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

ProgramIniFixture::ProgramIniFixture()
    : programIniPath_(CommonUtils::ProgramDir() + "/" +
                      CommonUtils::FileBaseName(platform::ExecutablePath()) + ".ini")
{
    RemoveProgramIni();
}

ProgramIniFixture::~ProgramIniFixture()
{
    RemoveProgramIni();
}

void ProgramIniFixture::WriteProgramIni(const std::string& extraKeys,
                                        const std::string& passwordFile)
{
    std::ofstream out(platform::SystemPath(programIniPath_), std::ios::binary | std::ios::trunc);
    out << "[Ini]\r\nAdresa=" << folder_.File("DB.ini")
        << "\r\nPassw=" << folder_.File(passwordFile) << "\r\n"
        << extraKeys;
}

void ProgramIniFixture::RemoveProgramIni()
{
    std::error_code ignored;
    fs::remove(platform::SystemPath(programIniPath_), ignored);
}

std::map<std::string, std::string> ProgramIniFixture::Snapshot() const
{
    std::map<std::string, std::string> files;
    // What is no regular file is only named: a FIFO would not give its bytes. A save's lock file
    // is there while a save holds it, with a beat that changes.
    for (const auto& entry : fs::directory_iterator(folder_.Path()))
        if (entry.path().filename() != storage::kLockFileName)
            files[platform::PathText(entry.path())] =
                entry.is_regular_file() ? ReadFile(entry.path()) : std::string("(no regular file)");
    if (const fs::path programIni = platform::SystemPath(programIniPath_); fs::exists(programIni))
        files[programIniPath_] = ReadFile(programIni);
    return files;
}
