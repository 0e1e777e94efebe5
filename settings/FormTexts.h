#pragma once

#include "SettingsLocation.h"
#include "SettingsSave.h"

#include <string>
#include <vector>

// The texts the settings form tells the user, in code page 1250 as the message box takes them.
namespace SettingsForm::FormTexts {

std::string BlankName();
std::string Confirmation();
std::string Success();
// A write the system refused part-way through a save.
std::string WriteFailure(const std::string& path);
// The error number alone, as a box of its own tells it.
std::string Number(const platform::Failure& failure);
// The field (named as its label shows it, without "&" and ":") cannot be stored: characters the
// code page cannot hold, or a line break.
std::string UnstorableField(const std::string& label);
// The field is longer than the profile functions read back.
std::string TooLongField(const std::string& label, std::size_t maximum);

// Why a save writes nothing.
std::string SaveRefused(const TSaveRefusal& refusal);

// Told when the program starts.
std::string RefusedFile(const TRefusedFile& file);
std::string AliasedFiles(const TSaveRefusal& aliased);
std::string FilesPutBack(const std::vector<std::string>& paths);
// Files this user may not change, who may, and with offerRestart the question whether to start
// the program again as an administrator.
std::string UnwritableFiles(const std::vector<TSaveRefusal>& unwritable, bool offerRestart);
// A copy of path that Windows made for older programs, which they read instead of the file.
std::string VirtualStoreCopy(const std::string& path, const std::string& copy);
// The program's folder, as far as the system spells it in UTF-8; empty when even that is unknown.
std::string UnusableProgramFolder(const std::string& spelledFolder);

} // namespace SettingsForm::FormTexts
