#pragma once

#include <cstdint>

namespace storage {

// No settings file comes near this size. A larger file is refused at once, without being read,
// so that a wrong path (a disk image, a log) can neither exhaust memory nor stall the program;
// and no save makes a file larger, so that it stays readable.
inline constexpr std::uint64_t kMaxSettingsFileSize = 64 * 1024 * 1024;

} // namespace storage
