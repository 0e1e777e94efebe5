#include "FileTestSupport.h"
#include "VirtualStore.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <windows.h>

namespace {

namespace fs = std::filesystem;

// The folder an environment variable names, as Windows sets them for every process.
fs::path Folder(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr ? fs::path(value) : fs::path();
}

// Copies in the user's VirtualStore, and the folders made for them, gone with the fixture.
class Win32VirtualStore : public testing::Test
{
protected:
    void TearDown() override
    {
        std::error_code ignored;
        for (auto made = made_.rbegin(); made != made_.rend(); ++made)
            fs::remove(*made, ignored);
    }

    // Puts a file at the place of path (one without its drive) in the VirtualStore; its path.
    std::string MakeCopy(const fs::path& path)
    {
        const fs::path copy = store / path.relative_path();
        std::vector<fs::path> missing;
        for (fs::path folder = copy.parent_path(); !fs::exists(folder);
             folder = folder.parent_path())
            missing.push_back(folder);
        made_.insert(made_.end(), missing.rbegin(), missing.rend());
        fs::create_directories(copy.parent_path());
        std::ofstream(copy) << "copy";
        made_.push_back(copy);
        return copy.string();
    }

    const fs::path store = Folder("LOCALAPPDATA") / "VirtualStore";

private:
    // Removed in the opposite order: each file before its folder.
    std::vector<fs::path> made_;
};

TEST_F(Win32VirtualStore, CopiesOfTheFoldersWindowsVirtualised)
{
    ASSERT_FALSE(Folder("LOCALAPPDATA").empty());
    for (const char* variable :
         {"ProgramFiles", "ProgramFiles(x86)", "SystemRoot", "ProgramData"}) {
        SCOPED_TRACE(variable);
        const fs::path file = Folder(variable) / "Firma" / "DB.ini";
        ASSERT_TRUE(file.has_root_name());
        const std::string copy = MakeCopy(file);
        const auto found = platform::VirtualStoreCopy(file.string());
        ASSERT_TRUE(found) << found.error().Number();
        EXPECT_EQ(*found, copy);
    }
}

// The path is compared as Windows compares it: made full, in any letter case.
TEST_F(Win32VirtualStore, ThePathIsMadeFullAndComparedInAnyCase)
{
    const fs::path programFiles = Folder("ProgramFiles");
    const std::string copy = MakeCopy(programFiles / "Firma" / "DB.ini");
    std::string upper = programFiles.string();
    CharUpperBuffA(upper.data(), static_cast<DWORD>(upper.size()));
    const std::string other = programFiles.string() + "\\Other\\..\\Firma\\DB.ini";
    for (const std::string& path : {upper + "\\FIRMA\\db.INI", other}) {
        SCOPED_TRACE(path);
        const auto found = platform::VirtualStoreCopy(path);
        ASSERT_TRUE(found);
        ASSERT_TRUE(*found);
        EXPECT_TRUE(fs::equivalent(**found, copy));
    }
}

TEST_F(Win32VirtualStore, NothingWithoutACopyOrOutsideThoseFolders)
{
    const fs::path programFiles = Folder("ProgramFiles");
    const fs::path drive = programFiles.root_path();
    // Copies at the places a path outside those folders would have.
    MakeCopy(drive / "Firma" / "DB.ini");
    MakeCopy(fs::path(programFiles.string() + "2") / "Firma" / "DB.ini");
    for (const fs::path& path :
         {programFiles / "Firma" / "missing.ini", drive / "Firma" / "DB.ini",
          fs::path(programFiles.string() + "2") / "Firma" / "DB.ini", programFiles}) {
        SCOPED_TRACE(path.string());
        const auto found = platform::VirtualStoreCopy(path.string());
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, std::nullopt);
    }
}

} // namespace
