/*
 * Gives each test its own folder under the system temporary directory and points the program's
 * executable folder at it, so files the program writes beside itself land there. The destructor
 * resets that folder and deletes the tree. The free functions read a whole file, check that a path
 * exists and build paths into the test-data folder.
 */
#include "support/TempDir.h"

#include "base/AppPaths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kestrova::test {

TTempDir::TTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so the pattern must be a writable string. If it
    // fails, the constructor throws and no test runs without its folder.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    Path_ = pattern;
    SetExecutableDir(Path_);
}

TTempDir::~TTempDir() {
    SetExecutableDir("");
    std::error_code ec;
    // Owner rights are restored first, so a folder whose rights a test took away can still be
    // removed. Both calls report errors through ec and do not throw from the destructor.
    std::filesystem::permissions(Path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(Path_, ec);
}

std::string TTempDir::Write(const std::string& name, const std::string& content) const {
    std::string path = File(name);
    std::ofstream out(path, std::ios::binary);
    out << content;
    return path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool FileExists(const std::string& path) {
    return std::filesystem::exists(path);
}

std::string DataFile(const std::string& name) {
    return std::string(KESTROVA_TEST_DATA) + "/" + name;
}

} // namespace kestrova::test
