// The output set of one run as a unit: the run holds a lock on the output folder, its writers
// write into a work folder inside it, and only a completed run moves the files onto their
// final names. A failed or stopped run removes the work folder, so the files of an earlier
// run stay as they were and nothing half-written lies beside them.
//
// The work folder has a name no one can guess, is made by this run alone (mode 0700) and is
// used from then on through its descriptor only, so a link or folder that someone plants in a
// shared output folder is never followed. Every file is on disk before the first file moves,
// and a commit record in the work folder lets the next run into the folder finish a commit
// that a crash or kill cut short.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace itn {

// The steps of a commit that reach the disk. Tests replace them to see their order and to
// make them fail or stop half-way.
class TCommitSteps {
public:
    virtual ~TCommitSteps() = default;
    // Flushes the open file or folder Handle (called Name) to the disk: 0 or an errno value.
    virtual int Sync(int Handle, const std::string& Name);
    // Moves Name from folder FromFolder to the same name in folder ToFolder (both
    // descriptors): 0 or an errno value.
    virtual int Rename(int FromFolder, const std::string& Name, int ToFolder);
};

class TOutputTransaction {
public:
    // Locks OutputFolder (with trailing separator, or empty for the current folder), finishes
    // the commit of an earlier run that was cut short during its renames, removes work folders
    // that earlier runs left when they were killed, and creates this run's one. Raises
    // std::runtime_error when another run holds the folder or the folder cannot be used.
    // Steps, when given, must outlive the transaction.
    explicit TOutputTransaction(const std::string& OutputFolder, TCommitSteps* Steps = nullptr);
    // Without Commit, removes the work folder with everything in it. Never raises.
    ~TOutputTransaction();
    TOutputTransaction(const TOutputTransaction&) = delete;
    TOutputTransaction& operator=(const TOutputTransaction&) = delete;

    // The folder the writers write into (with trailing separator): a path that reaches the
    // work folder through its descriptor, wherever the folder is moved.
    const std::string& WorkFolder() const { return FWorkFolder; }
    const std::string& OutputFolder() const { return FOutputFolder; }

    // Syncs every file of the work folder, writes the commit record, moves the files onto
    // their names in the output folder (a symbolic link there is replaced, not written
    // through), syncs the output folder and removes the work folder. Raises when a file
    // cannot be synced or moved; before the first move nothing is published. Returns the
    // names of the files moved, sorted.
    std::vector<std::string> Commit();
    // Removes the work folder and what it holds.
    void Rollback() noexcept;

    // The size of the entry Name in the output folder (not followed when a link), or nothing
    // when there is none.
    std::optional<uint64_t> OutputEntrySize(const std::string& Name) const;

    // Text with the work folder's path replaced by the output folder's, so that messages of
    // the writers name the final files.
    std::string FinalNames(const std::string& Text) const;

private:
    void FinishEarlierRuns();
    std::string FinalName(const std::string& Name) const;

    std::string FOutputFolder;
    std::string FWorkName;    // the work folder's name in the output folder
    std::string FWorkFolder;  // the writers' path to it
    TCommitSteps* FSteps;
    int FFolderHandle = -1;  // the output folder, locked
    int FWorkHandle = -1;
    bool FDone = false;
};

}  // namespace itn
