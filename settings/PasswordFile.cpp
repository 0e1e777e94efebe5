#include "settings/PasswordFile.h"

#include "settings/ErrorBox.h"
#include "settings/PasswordFileFormat.h"

std::int32_t PasswordKey = 0;

std::string ReadPasswordFile(const std::string& path)
{
    PasswordFileFormat::ReadResult result = PasswordFileFormat::Read(path);
    if (result.key)
        PasswordKey = *result.key;
    if (result.failure)
        ShowErrorNumber(*result.failure);
    return std::move(result.password);
}

bool WritePasswordFile(const std::string& path, std::int32_t key, const std::string& password)
{
    const std::optional<platform::OsError> failure = PasswordFileFormat::Write(path, key, password);
    if (failure)
        ShowErrorNumber(*failure);
    return !failure;
}
