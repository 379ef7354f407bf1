// A temporary folder for one test, removed afterwards; it also stands in for the folder of
// the executable, so the options file and teaching-sample files land there.
#pragma once

#include <string>

namespace kestrova::test {

class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::string& Path() const { return Path_; }
    std::string File(const std::string& name) const { return Path_ + "/" + name; }

    // Writes a file in the folder and returns its path.
    std::string Write(const std::string& name, const std::string& content) const;

private:
    std::string Path_;
};

// Reads a whole file; "" when it cannot.
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

// The path of a fixture in tests/data.
std::string DataFile(const std::string& name);

} // namespace kestrova::test
