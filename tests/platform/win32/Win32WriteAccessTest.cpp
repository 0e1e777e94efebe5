#include "FileTestSupport.h"
#include "TempFolder.h"
#include "WriteAccess.h"

#include <aclapi.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <windows.h>

namespace {

namespace fs = std::filesystem;
using platform::WriteAccess;
using Answer = WriteAccess::Answer;

struct Row
{
    const char* name;
    Answer answer;
    bool fileExists;
};

void ExpectAnswers(const std::string& folder, const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = folder + '\\' + row.name;
        const auto access = platform::WriteAccessTo(path);
        ASSERT_TRUE(access) << access.error().Number();
        EXPECT_EQ(access->answer, row.answer);
        EXPECT_EQ(access->fileExists, row.fileExists);
        EXPECT_EQ(access->folder, path.substr(0, path.rfind('\\')));
        EXPECT_TRUE(access->writers.empty());
    }
}

TEST(Win32WriteAccess, TheCurrentUser)
{
    TempFolder folder;
    folder.Write("DB.ini", "x");
    folder.Write("DB.dat", "x");
    ASSERT_TRUE(SetFileAttributesA(folder.File("DB.dat").c_str(), FILE_ATTRIBUTE_READONLY));
    fs::create_directory(folder.Path() / "sub");
    // The read-only attribute refuses administrators too (and every Wine process is one).
    ExpectAnswers(folder.Text(), {
                                     {"DB.ini", Answer::Allowed, true},
                                     {"DB.dat", Answer::ReadOnly, true},
                                     {"missing.ini", Answer::Allowed, false},
                                     {"missing\\DB.ini", Answer::FolderMissing, false},
                                     {"DB.ini\\DB.ini", Answer::FolderMissing, false},
                                 });

    const auto aFolder = platform::WriteAccessTo(folder.File("sub"));
    ASSERT_FALSE(aFolder);
    EXPECT_EQ(aFolder.error().Why(), base::Failure::Reason::NotARegularFile);
}

// The folder is told as the user knows it: full, whatever form the path had.
TEST(Win32WriteAccess, ThePathIsMadeFull)
{
    TempFolder folder;
    fs::create_directory(folder.Path() / "sub");
    const fs::path ours = fs::current_path();
    fs::current_path(folder.Path() / "sub");
    const auto access = platform::WriteAccessTo("..\\DB.ini");
    fs::current_path(ours);
    ASSERT_TRUE(access);
    EXPECT_EQ(access->answer, Answer::Allowed);
    EXPECT_EQ(access->folder, folder.Text());
    const auto inRoot = platform::WriteAccessTo(folder.Path().root_path().string() + "DB.ini");
    ASSERT_TRUE(inRoot);
    EXPECT_EQ(inRoot->folder, folder.Path().root_path().string());
}

// Everyone may read and run; nobody may write or add files, and the owner only keeps the right
// to change that back.
bool RefuseWriting(const fs::path& path)
{
    EXPLICIT_ACCESSW readOnly = {};
    readOnly.grfAccessPermissions = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
    readOnly.grfAccessMode = SET_ACCESS;
    readOnly.grfInheritance = NO_INHERITANCE;
    readOnly.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
    readOnly.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    readOnly.Trustee.ptstrName = const_cast<wchar_t*>(L"EVERYONE");
    PACL acl = nullptr;
    if (SetEntriesInAclW(1, &readOnly, nullptr, &acl) != ERROR_SUCCESS)
        return false;
    const DWORD error =
        SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, acl, nullptr);
    LocalFree(acl);
    return error == ERROR_SUCCESS;
}

// Whether the file system kept the one entry set: Wine keeps no security of its own for a file,
// it makes one from the Unix permissions when asked.
bool KeptAsSet(const fs::path& path)
{
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR security = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &acl, nullptr, &security) != ERROR_SUCCESS)
        return false;
    ACL_SIZE_INFORMATION size = {};
    const bool kept = acl != nullptr &&
                      GetAclInformation(acl, &size, sizeof size, AclSizeInformation) &&
                      size.AceCount == 1;
    LocalFree(security);
    return kept;
}

void AllowEverything(const fs::path& path)
{
    SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                          DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION,
                          nullptr, nullptr, nullptr, nullptr);
}

// What keeps ordinary users from changing the files of Program Files: the security of the file
// and of its folder.
TEST(Win32WriteAccess, TheSecurityOfTheFileAndItsFolderDecides)
{
    TempFolder folder;
    fs::create_directory(folder.Path() / "Firma");
    folder.Write("Firma\\DB.ini", "x");
    const fs::path firma = folder.Path() / "Firma";
    ASSERT_TRUE(RefuseWriting(firma / "DB.ini"));
    ASSERT_TRUE(RefuseWriting(firma));
    const bool kept = KeptAsSet(firma);
    if (kept) {
        ExpectAnswers(firma.string(), {
                                          {"DB.ini", Answer::Denied, true},
                                          {"missing.ini", Answer::Denied, false},
                                      });
    }
    AllowEverything(firma);
    AllowEverything(firma / "DB.ini");
    if (!kept)
        GTEST_SKIP() << "the file system keeps no security of its own (Wine): see "
                        "Win32WriteAccessAsNobody";
}

// Run by run-as-nobody.sh as the Unix user nobody in a Wine prefix of its own, over a folder
// that root has set up (DBSETUP_NOBODY_FIXTURE). Wine makes a file's security from its Unix
// owner and permissions: the owner (the Wine user when it is the Unix user Wine runs as, else an
// anonymous one) with full control, Everyone with what the permissions give others; the group's
// permissions are left out. AccessCheck answers from that, and Unix refuses what it refuses, so
// the answers hold as an ordinary user meets them on Windows in Program Files.
TEST(Win32WriteAccessAsNobody, RootsFolder)
{
    const char* fixture = std::getenv("DBSETUP_NOBODY_FIXTURE");
    if (fixture == nullptr)
        GTEST_SKIP() << "run as nobody by run-as-nobody.sh";
    ExpectAnswers(std::string(fixture) + "\\root",
                  {
                      {"DB.ini", Answer::Denied, true},
                      {"given.ini", Answer::Allowed, true},
                      // Unix lets the group write it; Wine's security leaves groups out.
                      {"group.ini", Answer::Denied, true},
                      // Wine shows a file without write permission as read-only.
                      {"readonly.ini", Answer::ReadOnly, true},
                      {"missing.ini", Answer::Denied, false},
                  });
    ExpectAnswers(std::string(fixture) + "\\open", {{"missing.ini", Answer::Allowed, false}});
    // A folder this user may not pass hides whether the file exists.
    ExpectAnswers(std::string(fixture) + "\\closed", {{"DB.ini", Answer::Denied, false}});
}

} // namespace
