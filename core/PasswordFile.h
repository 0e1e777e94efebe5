#pragma once

#include "PasswordFileFormat.h"
#include "SettingsFiles.h"

#include <cstdint>
#include <string>

namespace Settings {

// The key for a password file that held no password. The key is stored in the file in the clear,
// so its value protects nothing; it only has to be positive.
inline constexpr std::int32_t DefaultPasswordKey = 0x2B3A4C5D;

// The password the file holds (code page 1250 bytes), as the start read it once: the key it was
// scrambled with, and whether the file held all of it; the empty password without a key when
// there is no file, or one that was not read.
PasswordFileFormat::Decoded ReadPasswordFile(const TSettingsFile& file);

// The key a save scrambles the password with: the file's own, which only outlives the read
// together with a password; else the default.
std::int32_t PasswordKey(const PasswordFileFormat::Decoded& read);

} // namespace Settings
