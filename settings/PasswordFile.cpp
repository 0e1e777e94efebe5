#include "PasswordFile.h"

#include "ErrorBox.h"
#include "PasswordFileFormat.h"
#include "SettingsLocation.h"

std::int32_t PasswordKey = 0;

std::string ReadPasswordFile(const std::string& path)
{
    // The form has told the user about a refused file already.
    if (RefusalOf(path))
        return {};
    PasswordFileFormat::ReadResult result = PasswordFileFormat::Read(path);
    if (result.key)
        PasswordKey = *result.key;
    if (result.failure)
        ShowErrorNumber(result.failure->Number());
    return std::move(result.password);
}

bool WritePasswordFile(const std::string& path, std::int32_t key, const std::string& password)
{
    std::optional<platform::Failure> failure = RefusalOf(path);
    if (!failure)
        failure = PasswordFileFormat::Write(path, key, password);
    if (failure)
        ShowErrorNumber(failure->Number());
    return !failure;
}
