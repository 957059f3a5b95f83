#pragma once
#include <filesystem>
#include <string>

namespace testing_support {

// A fresh folder under the system temp dir, removed with everything in it at the end.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "orbcast-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    // Writes `text` to a file below the folder (creating folders) and returns its path.
    std::filesystem::path Write(const std::string& relative, const std::string& text) const;

private:
    std::filesystem::path path_;
};

}  // namespace testing_support
