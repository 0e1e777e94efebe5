/*
 * Shows the message box modally and passes help requests on to a replaceable hook. The public
 * functions differ in the kind, buttons, help context and shield they choose, and meet in Shown,
 * which converts the text, prepares the form and blocks in exec. The hook and HelpContextId are
 * shared, unsynchronised globals.
 */
#include "MessagesCZ.h"

#include "CodePage1250.h"
#include "TMessageForm.h"

#include <QPushButton>
#include <QStyle>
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
    // Calling an empty std::function would throw std::bad_function_call.
    if (helpHook)
        helpHook(context);
}

namespace {

ModalResult Shown(const std::string& text, MessageKind kind, MessageButtons buttons,
                  std::int32_t helpContext, bool shieldOnYes)
{
    // Set before exec blocks, so that it is already right while the box is open. It keeps its
    // value after the box closes.
    HelpContextId = helpContext;
    // Owned here, not by the application, so that an exception leaves no window behind.
    const auto form = std::make_unique<TMessageForm>();
    form->Prepare(QString::fromStdU16String(CodePage1250::ToUnicode(text)), kind, buttons);
    if (shieldOnYes) {
        const QIcon shield = form->style()->standardIcon(QStyle::SP_VistaShield);
        // A null icon would replace the button's present one with nothing.
        if (!shield.isNull())
            form->BitBtn1->setIcon(shield);
    }
    return static_cast<ModalResult>(form->exec());
}

} // namespace

ModalResult ShowMessageForm(const std::string& text, MessageKind kind, MessageButtons buttons,
                            std::int32_t helpContext)
{
    return Shown(text, kind, buttons, helpContext, false);
}

ModalResult ShowMessage(const TMessage& message, MessageButtons buttons)
{
    return ShowMessageForm(message.text.Box(), message.kind, buttons, 0);
}

ModalResult AskForAdministratorRights(const std::string& text)
{
    return Shown(text, MessageKind::Confirmation, MessageButtons::Yes | MessageButtons::No, 0,
                 true);
}

} // namespace MessagesCZ
