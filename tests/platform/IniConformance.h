#pragma once

#include "IniConformanceCases.h"
#include "ProfileBackend.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

enum class CompareFiles { Yes, No };

// Writes one value, as the profile functions do.
inline base::Result<> WriteOne(platform::ProfileBackend& backend, const std::string& path,
                               std::string_view section, std::string_view key,
                               std::string_view value)
{
    const platform::ProfileValue values[] = {{key, std::string(value)}};
    return backend.WriteStrings(path, section, values);
}

// Runs one case through backend on a real file in a fresh folder. With CompareFiles::No only the
// reads are checked, for backends whose file layout is their own.
void RunIniCase(platform::ProfileBackend& backend, const IniCase& iniCase, CompareFiles compare);

std::string IniCaseName(const testing::TestParamInfo<IniCase>& info);

inline void PrintTo(const IniCase& iniCase, std::ostream* out)
{
    *out << iniCase.name;
}
