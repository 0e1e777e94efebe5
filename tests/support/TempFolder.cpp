#include "TempFolder.h"

#include "FileSystem.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

TempFolder::TempFolder()
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate =
            fs::temp_directory_path() / ("dbsetup-test-" + std::to_string(random()));
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    // Windows deletes no read-only file. A link is left alone: it may lead out of the folder.
    for (auto entry = fs::recursive_directory_iterator(path_, ignored);
         entry != fs::recursive_directory_iterator(); entry.increment(ignored))
        if (!entry->is_symlink(ignored))
            fs::permissions(entry->path(), fs::perms::owner_write, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

std::string TempFolder::Text() const
{
    return platform::PathText(path_);
}

std::string TempFolder::File(std::string_view name) const
{
    // In the core's code page, whatever letters the temporary folder's own path holds.
    return platform::PathText((path_ / platform::SystemPath(std::string(name))).make_preferred());
}

void TempFolder::Write(std::string_view name, std::string_view bytes) const
{
    std::ofstream out(path_ / fs::path(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write test file " + std::string(name));
}

std::string TempFolder::Read(std::string_view name) const
{
    std::ifstream in(path_ / fs::path(name), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read test file " + std::string(name));
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool TempFolder::Exists(std::string_view name) const
{
    return fs::exists(path_ / fs::path(name));
}

void TempFolder::MakeReadOnly(std::string_view name) const
{
    fs::permissions(path_ / fs::path(name),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}
