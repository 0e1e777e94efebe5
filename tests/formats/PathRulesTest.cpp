#include "PathRules.h"

#include <gtest/gtest.h>

namespace {

constexpr std::string_view kPosixDelimiters = "/";

struct PathCase
{
    std::string_view delimiters;
    std::string_view path;
    std::string_view baseName;
    std::string_view dir;
};

const PathCase kPathCases[] = {
    {PathRules::kWindowsDelimiters, R"(C:\Apps\tool.exe)", "tool", R"(C:\Apps)"},
    {PathRules::kWindowsDelimiters, R"(C:\Apps\tool)", "tool", R"(C:\Apps)"},
    {PathRules::kWindowsDelimiters, R"(C:\Apps.d\tool)", "tool", R"(C:\Apps.d)"},
    {PathRules::kWindowsDelimiters, R"(C:\Apps\a.exe.exe)", "a", R"(C:\Apps)"},
    {PathRules::kWindowsDelimiters, R"(C:\Apps\A.EXE.exe)", "A.EXE", R"(C:\Apps)"},
    {PathRules::kWindowsDelimiters, ".ini", "", ""},
    {PathRules::kWindowsDelimiters, R"(C:\Apps\a.b.)", "a", R"(C:\Apps)"},
    {PathRules::kWindowsDelimiters, "C:tool.exe", "tool", "C:"},
    {PathRules::kWindowsDelimiters, R"(C:\Apps\)", "", R"(C:\Apps)"},
    {PathRules::kWindowsDelimiters, "", "", ""},
    {PathRules::kWindowsDelimiters, R"(C:\tool.exe)", "tool", "C:"},
    {PathRules::kWindowsDelimiters, "tool.exe", "tool", ""},
    {PathRules::kWindowsDelimiters, R"(\tool.exe)", "tool", ""},
    // Exactly one backslash goes.
    {PathRules::kWindowsDelimiters, R"(C:\Apps\\tool.exe)", "tool", R"(C:\Apps\)"},
    {PathRules::kWindowsDelimiters, R"(\\server\share\tool.exe)", "tool", R"(\\server\share)"},
    // Slashes and spaces are ordinary characters on Windows.
    {PathRules::kWindowsDelimiters, R"(C:\My Apps/x\tool y.exe)", "tool y", R"(C:\My Apps/x)"},

    {kPosixDelimiters, "/opt/app/dbsetup", "dbsetup", "/opt/app"},
    {kPosixDelimiters, "/opt/app.d/dbsetup", "dbsetup", "/opt/app.d"},
    {kPosixDelimiters, "/dbsetup", "dbsetup", ""},
    {kPosixDelimiters, "/opt/a:b/db.ini", "db", "/opt/a:b"},
    {kPosixDelimiters, R"(C:tool.exe)", "C:tool", ""},
    {kPosixDelimiters, R"(C:\Apps\tool.exe)", R"(C:\Apps\tool)", ""},
};

TEST(PathRules, FileBaseNameAndPathDir)
{
    for (const PathCase& row : kPathCases) {
        SCOPED_TRACE(::testing::Message() << "path " << row.path << " over " << row.delimiters);
        EXPECT_EQ(PathRules::FileBaseName(row.path, row.delimiters), row.baseName);
        EXPECT_EQ(PathRules::PathDir(row.path, row.delimiters), row.dir);
    }
}

// A file name the settings give lies beside the program unless a separator gives it a folder
// part: a drive's colon alone does not, so "C:DB.ini" is a bare name on Windows.
TEST(PathRules, OnlyTheSeparatorGivesANameAFolderPart)
{
    const struct
    {
        char separator;
        std::string_view name;
        bool hasFolderPart;
    } rows[] = {
        {'\\', "DB.ini", false},
        {'\\', "C:DB.ini", false},
        {'\\', "data\\DB.ini", true},
        {'\\', "C:\\Firma\\DB.ini", true},
        {'\\', "\\\\server\\DB.ini", true},
        {'\\', "data/DB.ini", false},
        {'/', "DB.ini", false},
        {'/', "data/DB.ini", true},
        {'/', "a\\b:c.ini", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PathRules::HasFolderPart(row.name, row.separator), row.hasFolderPart);
    }
    EXPECT_EQ(PathRules::InFolder("C:\\Firma", "DB.ini", '\\'), "C:\\Firma\\DB.ini");
    EXPECT_EQ(PathRules::InFolder("/opt/firma", "DB.ini", '/'), "/opt/firma/DB.ini");
}

} // namespace
