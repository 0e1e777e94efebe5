#pragma once

#include "FieldRules.h"
#include "Message.h"
#include "Notices.h"
#include "SettingsSave.h"

#include <string_view>

// The stable code of every message, by which dbsetup-cli's JSON output names it: what happened,
// whatever the words say. Each is listed once, here and in MessageCodes.cpp; the README's
// dbsetup-cli section lists them for scripts. A code never changes once given.
namespace MessageCodes {

// The kind of a message: "error", "warning", "information", "confirmation" or "plain".
std::string_view Of(MessageKind kind);
std::string_view Of(const TSaveRefusal& refusal);
std::string_view Of(TFieldRefusal::Reason reason);
std::string_view Of(const TNotice& notice);

// Messages of no refusal or notice of the core.
inline constexpr std::string_view kSaveConfirmation = "save-confirmation";
inline constexpr std::string_view kSaved = "saved";
inline constexpr std::string_view kValuesChangedMeanwhile = "values-changed-meanwhile";
inline constexpr std::string_view kRightsOffer = "rights-offer";
inline constexpr std::string_view kRestartFailed = "restart-failed";
inline constexpr std::string_view kWriteFailed = "write-failed";
inline constexpr std::string_view kJournalUnavailable = "journal-unavailable";
inline constexpr std::string_view kErrorNumber = "error-number";
inline constexpr std::string_view kProgramFolderUnusable = "program-folder-unusable";
inline constexpr std::string_view kOutOfMemory = "out-of-memory";
inline constexpr std::string_view kUnexpectedError = "unexpected-error";
// dbsetup-cli's own.
inline constexpr std::string_view kUsage = "usage";
inline constexpr std::string_view kPasswordMissing = "password-missing";
inline constexpr std::string_view kPasswordTooLong = "password-too-long";
inline constexpr std::string_view kPasswordIncomplete = "password-incomplete";
inline constexpr std::string_view kIniPathUnusable = "ini-path-unusable";
inline constexpr std::string_view kCompanionNotStarted = "companion-not-started";

} // namespace MessageCodes
