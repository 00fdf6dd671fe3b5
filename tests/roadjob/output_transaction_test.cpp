#include "roadjob/output_transaction.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/input_identity.h"
#include "test_support.h"

namespace itn {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

std::vector<std::string> Entries(const fs::path& Folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string ErrorOf(const std::function<void()>& Fn) {
    try {
        Fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::string();
}

TEST(OutputTransaction, CommitReplacesAndRollbackKeeps) {
    TempDir dir;
    const std::string folder = dir.path().string() + "/";
    WriteFile(folder + "a.txt", "old a");
    WriteFile(folder + "b.txt", "old b");
    WriteFile(dir / "target.txt", "not ours");
    fs::create_symlink(dir / "target.txt", dir / "link.txt");
    {
        TOutputTransaction output(folder);
        // Reached through its descriptor; named so that no one can guess it.
        EXPECT_EQ(output.WorkFolder().rfind("/proc/self/fd/", 0), 0u);
        const std::vector<std::string> names = Entries(dir.path());
        ASSERT_EQ(names.size(), 5u);
        EXPECT_EQ(names[0].rfind(".itn2brinlow-work-", 0), 0u);
        EXPECT_EQ(names[0].find(std::to_string(::getpid())), std::string::npos);
        WriteFile(output.WorkFolder() + "a.txt", "new a");
        // Destroyed without Commit: as if the run had failed.
    }
    EXPECT_EQ(ReadFile(folder + "a.txt"), "old a");
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"a.txt", "b.txt", "link.txt", "target.txt"}));
    {
        TOutputTransaction output(folder);
        WriteFile(output.WorkFolder() + "a.txt", "new a");
        WriteFile(output.WorkFolder() + "link.txt", "new link");
        output.Commit();
    }
    EXPECT_EQ(ReadFile(folder + "a.txt"), "new a");
    EXPECT_EQ(ReadFile(folder + "b.txt"), "old b");  // not part of this output set
    EXPECT_FALSE(fs::is_symlink(dir / "link.txt"));
    EXPECT_EQ(ReadFile(folder + "link.txt"), "new link");
    EXPECT_EQ(ReadFile(dir / "target.txt"), "not ours");
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"a.txt", "b.txt", "link.txt", "target.txt"}));
}

// A folder where an output file goes fails the commit before any file is replaced.
TEST(OutputTransaction, FolderInTheWayReplacesNothing) {
    TempDir dir;
    const std::string folder = dir.path().string() + "/";
    WriteFile(folder + "a.txt", "old a");
    fs::create_directory(folder + "b.txt");
    TOutputTransaction output(folder);
    WriteFile(output.WorkFolder() + "a.txt", "new a");
    WriteFile(output.WorkFolder() + "b.txt", "new b");
    EXPECT_EQ(ErrorOf([&] { output.Commit(); }), "Cannot create file \"" + folder + "b.txt\". Is a directory");
    EXPECT_EQ(ReadFile(folder + "a.txt"), "old a");
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST(OutputTransaction, OneRunPerFolder) {
    TempDir dir;
    const std::string folder = dir.path().string() + "/";
    TOutputTransaction first(folder);
    EXPECT_EQ(ErrorOf([&] { TOutputTransaction second(folder); }),
              "Another conversion is writing into the output folder \"" + folder +
                  "\". Wait until it has finished or choose another folder");
    EXPECT_EQ(Entries(dir.path()).size(), 1u);  // only the first run's work folder
}

TEST(OutputTransaction, MessagesNameTheFinalFiles) {
    TempDir dir;
    const std::string folder = dir.path().string() + "/";
    TOutputTransaction output(folder);
    const std::string work = output.WorkFolder();
    EXPECT_EQ(output.FinalNames("Stream write error in file \"" + work + "ITN_network.mid\". File too large"),
              "Stream write error in file \"" + folder + "ITN_network.mid\". File too large");
    EXPECT_EQ(output.FinalNames("no path here"), "no path here");
    EXPECT_NE(ErrorOf([] { TOutputTransaction missing("/nonexistent-folder-of-a-test/"); }).find("No such file"),
              std::string::npos);
}

// Commit steps that write down what they do, fail a sync of one name, or end the process
// (as a kill would) after a number of renames.
class TWatchedSteps : public TCommitSteps {
public:
    std::vector<std::string> Log;
    std::string FailSyncOf;
    int ExitAfterRenames = -1;

    int Sync(int Handle, const std::string& Name) override {
        Log.push_back("sync " + Shown(Name));
        return Name == FailSyncOf ? EIO : TCommitSteps::Sync(Handle, Name);
    }
    int Rename(int FromFolder, const std::string& Name, int ToFolder) override {
        if (ExitAfterRenames == 0) ::_exit(0);
        --ExitAfterRenames;
        Log.push_back("rename " + Name);
        return TCommitSteps::Rename(FromFolder, Name, ToFolder);
    }

private:
    static std::string Shown(const std::string& Name) {
        return Name.rfind(".itn2brinlow-work-", 0) == 0 ? "work folder" : Name;
    }
};

// Every file is on the disk, and so is the list of names, before the first file moves; the
// output folder is synced after the last.
TEST(OutputTransaction, CommitSyncsBeforeItMoves) {
    TempDir dir;
    const std::string folder = dir.path().string() + "/";
    TWatchedSteps steps;
    TOutputTransaction output(folder, &steps);
    WriteFile(output.WorkFolder() + "b.txt", "b");
    WriteFile(output.WorkFolder() + "a.txt", "a");
    EXPECT_EQ(output.Commit(), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(steps.Log, (std::vector<std::string>{"sync a.txt", "sync b.txt", "sync .commit", "sync work folder",
                                                   "rename a.txt", "rename b.txt", "sync " + folder}));
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"a.txt", "b.txt"}));
}

// A sync that fails fails the commit, naming the file; nothing is published.
TEST(OutputTransaction, FailedSyncPublishesNothing) {
    const std::pair<std::string, std::string> cases[] = {
        {"b.txt", "Cannot write file \"{}b.txt\" to the disk. Input/output error"},
        {".commit", "Cannot write the list of this run's files in output folder \"{}\". Input/output error"},
    };
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name);
        TempDir dir;
        const std::string folder = dir.path().string() + "/";
        WriteFile(folder + "a.txt", "old a");
        TWatchedSteps steps;
        steps.FailSyncOf = name;
        TOutputTransaction output(folder, &steps);
        WriteFile(output.WorkFolder() + "a.txt", "new a");
        WriteFile(output.WorkFolder() + "b.txt", "new b");
        std::string expected = message;
        expected.replace(expected.find("{}"), 2, folder);
        EXPECT_EQ(ErrorOf([&] { output.Commit(); }), expected);
        EXPECT_EQ(ReadFile(folder + "a.txt"), "old a");
        EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"a.txt"}));
    }
}

// A run killed between two renames leaves a mixed set; the next run into the folder moves
// the rest before anything else. A work folder whose list was not completely written is only
// removed.
TEST(OutputTransaction, NextRunFinishesACommitCutShort) {
    TempDir dir;
    const std::string folder = dir.path().string() + "/";
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) WriteFile(folder + name, std::string("old ") + name);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TWatchedSteps steps;
        steps.ExitAfterRenames = 1;
        TOutputTransaction output(folder, &steps);
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) WriteFile(output.WorkFolder() + name, std::string("new ") + name);
        output.Commit();
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadFile(folder + "a.txt"), "new a.txt");
    EXPECT_EQ(ReadFile(folder + "b.txt"), "old b.txt");
    ASSERT_EQ(Entries(dir.path()).size(), 4u);  // with the cut-short run's work folder

    // Another killed run's work folder with a list that ends half-way, and a file of its own.
    const std::string torn = folder + ".itn2brinlow-work-torn1";
    fs::create_directory(torn);
    WriteFile(torn + "/c.txt", "torn c");
    WriteFile(torn + "/.commit", "itn2brinlow commit record\nc.txt\n");
    {
        TOutputTransaction next(folder);
        EXPECT_EQ(ReadFile(folder + "b.txt"), "new b.txt");
        EXPECT_EQ(ReadFile(folder + "c.txt"), "new c.txt");
        EXPECT_EQ(Entries(dir.path()).size(), 4u);  // a, b, c and the new run's work folder
    }
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
}

// Links and folders that others put at work folder names are never followed, emptied or
// removed, whether the run completes or fails.
TEST(OutputTransaction, PlantedLinksAreNotFollowed) {
    TempDir dir;
    const fs::path out = dir.path() / "out", precious = dir.path() / "precious";
    fs::create_directories(out);
    fs::create_directories(precious / "inner");
    WriteFile(precious / "keep.txt", "keep");
    WriteFile(precious / "inner" / "deep.txt", "deep");
    WriteFile(precious / ".commit", "itn2brinlow commit record\nkeep.txt\nend\n");
    const std::vector<std::string> planted = {".itn2brinlow-work-" + std::to_string(::getpid()),
                                              ".itn2brinlow-work-" + std::to_string(::getpid() + 1),
                                              ".itn2brinlow-work-abc", ".itn2brinlow-work-"};
    for (const std::string& name : planted) fs::create_directory_symlink(precious, out / name);
    // A folder of the pattern that is not this user's is left alone (can be made as root only).
    const bool root = ::geteuid() == 0;
    if (root) {
        fs::create_directory(out / ".itn2brinlow-work-other");
        WriteFile(out / ".itn2brinlow-work-other" / "theirs.txt", "theirs");
        ASSERT_EQ(::chown((out / ".itn2brinlow-work-other").c_str(), 65534, 65534), 0);
    }
    const std::vector<std::string> before = Entries(out);
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "completed" : "failed");
        {
            TOutputTransaction output(out.string() + "/");
            WriteFile(output.WorkFolder() + "keep.txt", "new");
            if (commit) output.Commit();
        }
        EXPECT_EQ(ReadFile(precious / "keep.txt"), "keep");
        EXPECT_EQ(ReadFile(precious / "inner" / "deep.txt"), "deep");
        EXPECT_EQ(Entries(precious), (std::vector<std::string>{".commit", "inner", "keep.txt"}));
        std::vector<std::string> expected = before;
        if (commit) expected.push_back("keep.txt");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Entries(out), expected);
        for (const std::string& name : planted) EXPECT_TRUE(fs::is_symlink(out / name)) << name;
        if (root) {
            EXPECT_EQ(ReadFile(out / ".itn2brinlow-work-other" / "theirs.txt"), "theirs");
        }
    }
}

// The work folder is held by its descriptor: when the output folder is moved during the run,
// a failed run still removes it.
TEST(OutputTransaction, MovedOutputFolderLosesTheWorkFolder) {
    TempDir dir;
    fs::create_directories(dir.path() / "out");
    {
        TOutputTransaction output(dir / "out/");
        WriteFile(output.WorkFolder() + "ITN_network.mid", "partial");
        fs::rename(dir.path() / "out", dir.path() / "moved");
        WriteFile(output.WorkFolder() + "ITN_network.mif", "partial");
    }
    EXPECT_TRUE(Entries(dir.path() / "moved").empty());
}

// The identity of an input is taken from the opened descriptor: a file renamed over it or
// changed in size or time is noticed, the same file opened again is not.
TEST(InputIdentities, NoticesReplacedAndChangedFiles) {
    TempDir dir;
    const std::string name = dir / "roads.gml", other = dir / "other.gml";
    auto check = [](TInputIdentities& Identities, const std::string& Name) {
        const int handle = ::open(Name.c_str(), O_RDONLY);
        const std::string error = ErrorOf([&] { Identities.Check(Name, handle); });
        ::close(handle);
        return error;
    };
    TInputIdentities identities;
    WriteFile(name, "<a/>");
    WriteFile(other, "<b/>");
    EXPECT_EQ(check(identities, name), "");
    EXPECT_EQ(check(identities, name), "");
    EXPECT_EQ(check(identities, other), "");  // another name, noted on its own

    fs::rename(other, name);
    EXPECT_EQ(check(identities, name),
              "Input file \"" + name + "\" was replaced by another file while the conversion was reading it. "
              "Nothing was written");

    identities.Clear();
    EXPECT_EQ(check(identities, name), "");
    WriteFile(name, "<b>longer</b>");  // same file, new size
    EXPECT_NE(check(identities, name).find("was changed while the conversion was reading it"), std::string::npos);
}

}  // namespace
}  // namespace itn
