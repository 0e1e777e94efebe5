#include "settings/PasswordFile.h"

#include "common/CommonUtils.h"
#include "messages/MessagesCZ.h"
#include "settings/PasswordFileFormat.h"

std::int32_t PasswordKey = 0;

namespace {

void ReportFailure(platform::OsError number)
{
    ShowMessageForm(CommonUtils::IntToText(number), MessageKind::Error, MessageButton::OK, 0);
}

} // namespace

std::string ReadPasswordFile(const std::string& path)
{
    PasswordFileFormat::ReadResult result = PasswordFileFormat::Read(path);
    if (result.key)
        PasswordKey = *result.key;
    if (result.failure)
        ReportFailure(*result.failure);
    return std::move(result.password);
}

bool WritePasswordFile(const std::string& path, std::int32_t key, const std::string& password)
{
    const std::optional<platform::OsError> failure = PasswordFileFormat::Write(path, key, password);
    if (failure)
        ReportFailure(*failure);
    return !failure;
}
