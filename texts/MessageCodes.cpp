/*
 * Turns the kinds, refusals and notices behind a message into the fixed codes that scripts match
 * on. Enumerations go through a switch, while TSaveRefusal and TNotice go through std::visit,
 * which passes the alternative they hold to the overload of Of for its type. Those overloads sit
 * in the unnamed namespace, so other files reach them only through the public functions. Each
 * result views a string literal, so it stays valid for the whole run, or is empty.
 */
#include "MessageCodes.h"

namespace MessageCodes {
namespace {

// The switch has no default, so a compiler that checks enumerations can point out a reason added
// without a code. Until it gets one, such a reason falls through to the empty view.
std::string_view Of(TSaveRefusal::Reason reason)
{
    using Reason = TSaveRefusal::Reason;
    switch (reason) {
    case Reason::RefusedAtStart:
        return "file-not-read-at-start";
    case Reason::Unreadable:
        return "file-unreadable";
    case Reason::Aliased:
        return "files-aliased";
    case Reason::SectionName:
        return "section-name-refused";
    case Reason::ChangedMeanwhile:
        return "file-changed-during-save";
    case Reason::UntrustedValue:
        return "value-cut-short";
    case Reason::Cancelled:
        return "save-cancelled";
    }
    return {};
}

// Only the reason counts: the same refusal has the same code whichever file it concerns.
std::string_view Of(const storage::WriteRefusal& refusal)
{
    using Reason = storage::WriteRefusal::Reason;
    switch (refusal.reason) {
    case Reason::NotAFile:
        return "file-not-a-file";
    case Reason::MissingFolder:
        return "file-missing-folder";
    case Reason::TooLarge:
        return "file-too-large";
    case Reason::FileSizeLimit:
        return "file-size-limit";
    case Reason::NotWritable:
        return "file-not-writable";
    case Reason::ReadOnly:
        return "file-read-only";
    case Reason::InUse:
        return "file-in-use";
    case Reason::NameTooLong:
        return "file-name-too-long";
    }
    return {};
}

std::string_view Of(const storage::LockRefusal& refusal)
{
    using Reason = storage::LockRefusal::Reason;
    switch (refusal.reason) {
    case Reason::Busy:
        return "lock-held";
    case Reason::Unlockable:
        return "lock-unavailable";
    }
    return {};
}

// Here and in the notices below the type alone decides the code, so the parameter needs no name.
std::string_view Of(const storage::RecoveryReport::Unsettled&)
{
    return "save-unsettled";
}

// One code a kind of notice.
std::string_view Of(const Notices::FilesPutBack&)
{
    return "files-put-back";
}
std::string_view Of(const Notices::FilesChangedSince&)
{
    return "files-changed-since-interruption";
}
std::string_view Of(const Notices::DamagedJournals&)
{
    return "journal-damaged";
}
std::string_view Of(const Notices::FilesUnsettled&)
{
    return "files-unsettled";
}
std::string_view Of(const Notices::FileNotRead&)
{
    return "file-not-read";
}
std::string_view Of(const Notices::ValuesCutShort&)
{
    return "values-cut-short";
}
std::string_view Of(const Notices::AliasedFiles&)
{
    return "names-of-one-file";
}
std::string_view Of(const Notices::VirtualStoreCopy&)
{
    return "virtual-store-copy";
}
std::string_view Of(const Notices::UnwritableFiles&)
{
    return "files-not-writable";
}
std::string_view Of(const Notices::LocksTakenOver&)
{
    return "lock-taken-over";
}

} // namespace

std::string_view Of(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning:
        return "warning";
    case MessageKind::Error:
        return "error";
    case MessageKind::Information:
        return "information";
    case MessageKind::Confirmation:
        return "confirmation";
    // Plain shares the return below with any value outside the enumeration, so a kind, unlike a
    // reason, never gives an empty code.
    case MessageKind::Plain:
        break;
    }
    return "plain";
}

std::string_view Of(const TSaveRefusal& refusal)
{
    // The overload is picked at compile time for each alternative, so a new one needs its own Of
    // declared above this function. For example, a LockRefusal whose reason is Busy gives
    // "lock-held".
    return std::visit([](const auto& why) { return Of(why); }, refusal.why);
}

// Takes the reason alone, so the code does not tell which field was refused.
std::string_view Of(TFieldRefusal::Reason reason)
{
    using Reason = TFieldRefusal::Reason;
    switch (reason) {
    case Reason::BlankName:
        return "name-blank";
    case Reason::Unstorable:
        return "value-unstorable";
    case Reason::TooLong:
        return "value-too-long";
    case Reason::NotANumber:
        return "limit-not-a-number";
    case Reason::OutOfRange:
        return "limit-out-of-range";
    case Reason::LimitsOff:
        return "limits-off";
    }
    return {};
}

std::string_view Of(const TNotice& notice)
{
    return std::visit([](const auto& what) { return Of(what); }, notice.what);
}

} // namespace MessageCodes
