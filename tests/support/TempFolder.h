#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// A fresh folder for one test, removed with everything in it when the test ends.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The folder's path as the core's texts hold it, in code page 1250.
    std::string Text() const;
    // The path of name inside the folder, as the core's texts hold it: with the system's own
    // separator, so "sub/x" names the same file by a Windows path on Windows.
    std::string File(std::string_view name) const;

    void Write(std::string_view name, std::string_view bytes) const;
    std::string Read(std::string_view name) const;
    bool Exists(std::string_view name) const;
    // Takes every write permission away, so the file counts as read-only even for root.
    void MakeReadOnly(std::string_view name) const;

private:
    std::filesystem::path path_;
};
