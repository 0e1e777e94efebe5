#pragma once

#include "CommonUtils.h"
#include "MessagesCZ.h"

#include <string>

// The settings module's Error boxes: OK alone and no help.
inline void ShowError(const std::string& text)
{
    MessagesCZ::ShowMessageForm(text, MessageKind::Error, MessageButtons::OK, 0);
}

// A failure told by its error number alone.
inline void ShowErrorNumber(std::int32_t number)
{
    ShowError(CommonUtils::IntToText(number));
}
