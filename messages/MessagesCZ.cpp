#include "MessagesCZ.h"

#include "CodePage1250.h"
#include "TMessageForm.h"

#include <memory>
#include <utility>

namespace MessagesCZ {

std::int32_t HelpContextId = 0;

namespace {
HelpHook helpHook;
} // namespace

void SetHelpHook(HelpHook hook)
{
    helpHook = std::move(hook);
}

void ShowHelpContext(std::int32_t context)
{
    if (helpHook)
        helpHook(context);
}

ModalResult ShowMessageForm(const std::string& text, MessageKind kind, MessageButtons buttons,
                            std::int32_t helpContext)
{
    HelpContextId = helpContext;
    // Owned here, not by the application, so that an exception leaves no window behind.
    const auto form = std::make_unique<TMessageForm>();
    form->Prepare(QString::fromStdU16String(CodePage1250::ToUnicode(text)), kind, buttons);
    return static_cast<ModalResult>(form->exec());
}

} // namespace MessagesCZ
