#include "IniConformance.h"

#include "FileTestSupport.h"
#include "TempFolder.h"

namespace {

constexpr std::string_view kFileName = "conformance.ini";

} // namespace

void RunIniCase(platform::ProfileBackend& backend, const IniCase& iniCase, CompareFiles compare)
{
    TempFolder folder;
    if (iniCase.before)
        folder.Write(kFileName, *iniCase.before);
    const std::string path = folder.File(kFileName);

    for (std::size_t i = 0; i < iniCase.operations.size(); ++i) {
        SCOPED_TRACE("operation " + std::to_string(i + 1));
        if (const auto* read = std::get_if<IniRead>(&iniCase.operations[i])) {
            EXPECT_EQ(backend.ReadString(path, read->section, read->key, read->defaultValue),
                      read->expected)
                << "[" << read->section << "] " << read->key;
        } else if (const auto* write = std::get_if<IniWrite>(&iniCase.operations[i])) {
            EXPECT_EQ(FailureOf(WriteOne(backend, path, write->section, write->key, write->value)),
                      std::nullopt)
                << "[" << write->section << "] " << write->key << "=" << write->value;
        }
    }

    if (compare == CompareFiles::Yes && iniCase.after) {
        EXPECT_EQ(folder.Read(kFileName), *iniCase.after);
    }
}

std::string IniCaseName(const testing::TestParamInfo<IniCase>& info)
{
    return info.param.name;
}
