#pragma once

#include "FieldRules.h"
#include "Recovery.h"
#include "SettingsFiles.h"
#include "SettingsSave.h"

#include <string>
#include <vector>

// The texts the settings form tells the user, in code page 1250 as the message box takes them.
namespace FormTexts {

std::string BlankName();
std::string Confirmation();
std::string Success();
// A write the system refused part-way through a save.
std::string WriteFailure(const std::string& path);
// No folder could take the journal of the save.
std::string JournalFailure(const std::vector<std::string>& folders);
// The error number alone, as a box of its own tells it.
std::string Number(const base::Failure& failure);
// Why the fields cannot be saved; a field named as its label shows it, without "&" and ":".
std::string FieldRefused(const TFieldRefusal& refusal);

// Why a save of settings writes nothing; where the user can correct it, which key of the program
// INI file names the file.
std::string SaveRefused(const TSaveRefusal& refusal, const TSettings& settings);

// Told when the program starts; where the user can correct it, which key of the program INI file
// names the file.
std::string RefusedFile(const TRefusedFile& file, const TSettings& settings);
// Names of the settings that lead to one file (Settings::AliasedFiles), in one text; empty
// for none.
std::string AliasedFiles(const std::vector<TSaveRefusal>& aliased, const TSettings& settings);
// What the start, or a save before it wrote (atStart false), did with the journals of
// interrupted saves: each a box of its own, empty when there is nothing to tell.
std::string FilesPutBack(const std::vector<std::string>& paths, bool atStart);
std::string FilesChangedMeanwhile(const std::vector<storage::RecoveryReport::Changed>& files);
std::string FilesUnsettled(const std::vector<storage::RecoveryReport::Unsettled>& files);
std::string DamagedJournals(const std::vector<storage::RecoveryReport::Damaged>& journals);
// Keys of the program INI file read cut short; empty for none.
std::string UntrustedValues(const std::vector<std::string>& keys,
                            const std::string& programIniPath);
// Lock files of saves whose holders had died, which a save took over; empty for none.
std::string LocksTakenOver(const std::vector<storage::LockHolder>& holders);
// The question when another program changed values since the dialog read them.
std::string ValuesChangedMeanwhile(const std::vector<TConflict>& conflicts);
// Files this user may not change, who may, and with offerRestart the question whether to start
// the program again as an administrator.
std::string UnwritableFiles(const std::vector<TSaveRefusal>& unwritable, bool offerRestart);
// The restart with an administrator's rights failed, for a reason other than the user's no.
std::string AdministratorRestartFailed(const base::Failure& failure);
// The same files, told by the program started again for an administrator's rights that the
// system did not give it.
std::string AdministratorRightsNotGained(const std::vector<TSaveRefusal>& unwritable);
// A copy of path that Windows made for older programs, which they read instead of the file.
std::string VirtualStoreCopy(const std::string& path, const std::string& copy);
// The program's folder, as far as the system spells it in UTF-8; empty when even that is unknown.
std::string UnusableProgramFolder(const std::string& spelledFolder);
// What stops the program: the box says it in Czech, the system's own words go to stderr.
std::string OutOfMemory();
std::string UnexpectedError();

} // namespace FormTexts
