#pragma once

#include "FieldRules.h"
#include "Message.h"
#include "Notices.h"
#include "SettingsFiles.h"
#include "SettingsSave.h"

#include <string>
#include <vector>

// Every message of the settings: why a save is refused or failed, what a start or a save tells,
// and the dialog's questions, in whole Czech sentences that both front ends show (Text.h).
namespace FormTexts {

// The question before a save, and its success.
TMessage Confirmation();
TMessage Success();

// Why the values of the fields cannot be saved; a field named as its label shows it, without
// "&" and ":".
TMessage FieldRefused(const TFieldRefusal& refusal, const TSettings& settings);

// Why a save of settings writes nothing; where the user can correct it, which key of the program
// INI file names the file.
TMessage SaveRefused(const TSaveRefusal& refusal, const TSettings& settings);

// A write the system refused part-way through a save: as the dialog tells it, the file and its
// error number in two boxes (the password file's number first); and as one message, with what
// became of the files written before it.
std::vector<TMessage> WriteFailedBoxes(const TWriteFailure& failure);
TMessage WriteFailed(const TWriteFailure& failure);

// A notice of a start or a save (Notices.h). Files this user may not change are told without the
// offer of an administrator's rights, which RightsOffer asks.
TMessage Told(const TNotice& notice, const TSettings& settings);
// The same files, and whether to start the program again as an administrator.
TMessage RightsOffer(const Notices::UnwritableFiles& unwritable);
// The restart with an administrator's rights failed, for a reason other than the user's no.
TMessage AdministratorRestartFailed(const base::Failure& failure);

// The question when another program changed values since the dialog read them.
TMessage ValuesChangedMeanwhile(const std::vector<TConflict>& conflicts);

// An error told by its number alone, as the dialog tells a password file read only in part.
TMessage ErrorNumber(const base::Failure& failure);
// The program's folder, as far as the system spells it in UTF-8; empty when even that is unknown.
TMessage UnusableProgramFolder(const std::string& spelledFolder);
// What stops the program: the box says it in Czech, the system's own words go to stderr.
TMessage OutOfMemory();
TMessage UnexpectedError();

} // namespace FormTexts
