/*
 * Tests where the program finds and keeps its files. An executable in a folder under /usr or /opt
 * counts as installed; elsewhere the options file, samples and help sit beside the executable.
 * When installed, options go under XDG_CONFIG_HOME or ~/.config, made private on the first write.
 * Samples go to a private folder for each process under XDG_RUNTIME_DIR or TMPDIR, which is
 * removed whole and cleared of ended processes' leftovers. Tests that move the executable folder
 * set it back to their temporary folder afterwards.
 */
#include "base/AppPaths.h"
#include "support/InstalledFolders.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kestrova;
using kestrova::test::TInstalledFolders;
using kestrova::test::TTempDir;

namespace {
void Touch(const std::string& path) {
    std::ofstream(path) << "x";
}

// Only permission bits are kept, set-ID and sticky bits included; a path that cannot be stat'ed
// reads as mode 0.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}
} // namespace

TEST(AppPaths, AWritableFolderKeepsEverythingBesideTheExecutable) {
    TTempDir dir;
    EXPECT_FALSE(IsInstalled());
    // A fresh TTempDir is seen here as the executable folder, so every path resolves inside it.
    EXPECT_EQ(ConfigFolder(), dir.Path());
    EXPECT_EQ(InConfigFolder("SYS"), dir.File("SYS"));
    EXPECT_EQ(InSampleFolder("1.txt"), dir.File("1.txt"));
    EXPECT_EQ(InExecutableDir("kestrovahelp.chm"), dir.File("kestrovahelp.chm"));
}

TEST(AppPaths, UsrAndOptCountAsInstalledWhoeverCouldWriteThere) {
    TTempDir dir;
    for (const char* folder : {"/usr/bin", "/usr/local/bin", "/opt/kestrova/bin", "/usr"}) {
        SetExecutableDir(folder);
        EXPECT_TRUE(IsInstalled()) << folder;
    }
    // A writable folder whose path merely ends in /usr is not installed: what counts is where the
    // path starts, not its last name.
    for (const std::string& folder : {dir.Path(), dir.Path() + "/usr"}) {
        std::filesystem::create_directories(folder);
        SetExecutableDir(folder);
        EXPECT_FALSE(IsInstalled()) << folder;
    }
    SetExecutableDir(dir.Path());
}

TEST(AppPaths, InstalledTheOptionsFolderFollowsTheUsersConfiguration) {
    TInstalledFolders installed;
    EXPECT_TRUE(IsInstalled());
    EXPECT_EQ(InConfigFolder("SYS"), installed.Config + "/kestrova/SYS");
    EXPECT_EQ(InExecutableDir("kestrovahelp.chm"), installed.Bin + "/kestrovahelp.chm");
    EXPECT_FALSE(std::filesystem::exists(installed.Config)) << "made on the first write only";

    MakeConfigFolder();
    // Masking with 0077 checks that neither group nor others have any access, both to the config
    // base and to the kestrova folder inside it.
    EXPECT_EQ(ModeOf(installed.Config) & 0077, 0u);
    EXPECT_EQ(ModeOf(installed.Config + "/kestrova") & 0077, 0u);
    EXPECT_TRUE(std::filesystem::is_directory(installed.Config + "/kestrova"));

    // Unset, empty or relative: the default under the home folder.
    for (const char* value : {"", "relative/config"}) {
        installed.SetEnv("XDG_CONFIG_HOME", value);
        EXPECT_EQ(ConfigFolder(), installed.Home + "/.config/kestrova") << value;
    }
    installed.SetEnv("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(ConfigFolder(), installed.Home + "/.config/kestrova");
}

TEST(AppPaths, InstalledTheSampleFolderIsPrivateAndMadeOncePerProcess) {
    TInstalledFolders installed;
    const std::string path = InSampleFolder("1.txt");
    const std::string folder = path.substr(0, path.rfind('/'));
    // rfind from position 0 can only match at the start, so this checks that the folder begins
    // with the runtime folder followed by "kestrova-".
    EXPECT_EQ(folder.rfind(installed.Runtime + "/kestrova-", 0), 0u) << folder;
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(InSampleFolder("2.txt"), folder + "/2.txt");

    const std::string left = folder + "/left-over";
    Touch(left);
    // The left-over file shows that removal takes the folder's contents with it.
    RemoveSampleFolder();
    EXPECT_FALSE(std::filesystem::exists(folder)) << "removed with what is left in it";

    // Without a usable runtime folder: the temporary folder.
    const std::string temp = installed.Home + "/tmp";
    std::filesystem::create_directory(temp);
    installed.SetEnv("TMPDIR", temp);
    // An unset, a relative and a missing runtime folder all fall back to TMPDIR. Each folder is
    // removed so the next pass makes a new one, and the final check finds TMPDIR empty.
    for (std::optional<std::string> runtime :
         {std::optional<std::string>(), std::optional<std::string>("run"),
          std::optional<std::string>(installed.Home + "/missing")}) {
        installed.SetEnv("XDG_RUNTIME_DIR", runtime);
        const std::string next = InSampleFolder("1.txt");
        EXPECT_EQ(next.rfind(temp + "/kestrova-", 0), 0u) << next;
        RemoveSampleFolder();
    }
    EXPECT_TRUE(TInstalledFolders::Names(temp).empty());
}

TEST(AppPaths, TheManualIsFoundInTheBuildFolderOrTheInstalledPrefix) {
    TTempDir root;
    const std::string bin = root.File("bin");
    std::filesystem::create_directories(bin + "/manual");
    std::filesystem::create_directories(root.File("share/doc/kestrova"));
    SetExecutableDir(bin);
    // Neither index exists yet, so the path is empty. Once both exist, the one beside the
    // executable wins over share/doc/kestrova, which is looked for one level above bin.
    EXPECT_EQ(ManualIndexPath(), "");
    Touch(root.File("share/doc/kestrova/index.html"));
    EXPECT_EQ(ManualIndexPath(), root.File("share/doc/kestrova/index.html"));
    Touch(bin + "/manual/index.html");
    EXPECT_EQ(ManualIndexPath(), bin + "/manual/index.html");
    SetExecutableDir(root.Path());
}

TEST(AppPaths, PrivateFoldersOfEndedProcessesAreRemovedWhenANewOneIsMade) {
    TInstalledFolders installed;
    // A child that exits at once and is reaped gives a process id that has ended, used to name a
    // stale folder.
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    const std::string ended = std::to_string(child);
    const std::string stale = installed.Runtime + "/kestrova-" + ended + "-a1b2c3";
    std::filesystem::create_directories(stale + "/inner");
    Touch(stale + "/inner/1.txt");
    // Each of these differs from the stale name in a single way and must survive: a running id, no
    // id, another prefix, or a character after the random part.
    const std::vector<std::string> kept{
        installed.Runtime + "/kestrova-1-a1b2c3",              // a process that runs
        installed.Runtime + "/kestrova-a1b2c3",                // no process id
        installed.Runtime + "/other-" + ended + "-a1b2c3",     // another program's
        installed.Runtime + "/kestrova-" + ended + "-a1b2c3x", // not the pattern
    };
    for (const std::string& folder : kept)
        std::filesystem::create_directory(folder);
    const std::string link = installed.Runtime + "/kestrova-" + ended + "-l1n2k3";
    // A link matching the pattern must stay a link, and the home folder it points at must not be
    // emptied through it.
    std::filesystem::create_directory_symlink(installed.Home, link);

    const std::string path = InSampleFolder("1.txt");
    EXPECT_FALSE(std::filesystem::exists(stale));
    for (const std::string& folder : kept)
        EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(std::filesystem::is_directory(installed.Home));
    EXPECT_NE(path.find("/kestrova-" + std::to_string(getpid()) + "-"), std::string::npos) << path;
    RemoveSampleFolder();
}
