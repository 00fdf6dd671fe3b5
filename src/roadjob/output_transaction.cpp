#include "roadjob/output_transaction.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "io/streams.h"

namespace itn {

namespace {

constexpr const char* kWorkPrefix = ".itn2brinlow-work-";
// In the work folder: the names to move, written and synced before the first one moves.
constexpr const char* kRecordName = ".commit";
constexpr const char* kRecordHeader = "itn2brinlow commit record";
constexpr const char* kRecordEnd = "end";
constexpr int kNameLetters = 12;

std::string Shown(const std::string& Folder) { return Folder.empty() ? std::string(".") : Folder; }

void ReplaceAll(std::string& Text, const std::string& From, const std::string& To) {
    if (From.empty()) return;
    for (size_t at = Text.find(From); at != std::string::npos; at = Text.find(From, at + To.size())) {
        Text.replace(at, From.size(), To);
    }
}

// Names of work folders: ours and those of earlier versions (the process id after the prefix).
bool IsWorkName(const std::string& Name) {
    if (Name.rfind(kWorkPrefix, 0) != 0) return false;
    const std::string tail = Name.substr(std::strlen(kWorkPrefix));
    return !tail.empty() && tail.size() <= 64 &&
           std::all_of(tail.begin(), tail.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
           });
}

std::string NewWorkName() {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[kNameLetters];
    size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error(std::string("Cannot make a name for the work folder. ") + std::strerror(errno));
        got += static_cast<size_t>(n);
    }
    std::string name = kWorkPrefix;
    for (unsigned char b : bytes) name += kLetters[b % (sizeof kLetters - 1)];
    return name;
}

// The names in the folder Handle, without "." and "..". False when it cannot be read.
bool Names(int Handle, std::vector<std::string>& Result) {
    Result.clear();
    const int copy = ::dup(Handle);
    if (copy < 0) return false;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return false;
    }
    ::rewinddir(dir);
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") Result.push_back(name);
        errno = 0;
    }
    const bool complete = errno == 0;
    ::closedir(dir);
    return complete;
}

// Removes what the folder Handle holds, never following a link.
void EmptyFolder(int Handle, int Depth = 0) {
    std::vector<std::string> names;
    Names(Handle, names);
    for (const std::string& name : names) {
        if (::unlinkat(Handle, name.c_str(), 0) == 0 || Depth >= 8) continue;
        const int sub = ::openat(Handle, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) continue;
        EmptyFolder(sub, Depth + 1);
        ::close(sub);
        ::unlinkat(Handle, name.c_str(), AT_REMOVEDIR);
    }
}

bool SameFile(const struct stat& A, const struct stat& B) { return A.st_dev == B.st_dev && A.st_ino == B.st_ino; }

// Empties the work folder Work and removes its entry Name from Folder, if that entry is still it.
void RemoveWorkFolder(int Folder, const std::string& Name, int Work) {
    EmptyFolder(Work);
    struct stat entry{}, work{};
    if (::fstat(Work, &work) == 0 && ::fstatat(Folder, Name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(entry, work)) {
        ::unlinkat(Folder, Name.c_str(), AT_REMOVEDIR);
    }
}

// A name in a commit record: a plain file name of this folder.
bool IsPlainName(const std::string& Name) {
    return !Name.empty() && Name != "." && Name != ".." && Name != kRecordName && Name.find('/') == std::string::npos &&
           Name.find('\0') == std::string::npos;
}

// The names of a complete commit record in the work folder Work; false when there is none
// or it was not completely written.
bool ReadRecord(int Work, std::vector<std::string>& Result) {
    Result.clear();
    const int fd = ::openat(Work, kRecordName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > (1 << 20)) break;
    }
    ::close(fd);
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) return false;  // a last line without its end
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    if (lines.size() < 2 || lines.front() != kRecordHeader || lines.back() != kRecordEnd) return false;
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        if (!IsPlainName(lines[i])) return false;
        Result.push_back(lines[i]);
    }
    return true;
}

// 0 or an errno value.
int WriteAll(int Handle, const std::string& Text) {
    for (size_t done = 0; done < Text.size();) {
        const ssize_t n = ::write(Handle, Text.data() + done, Text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        done += static_cast<size_t>(n);
    }
    return 0;
}

TCommitSteps& DefaultSteps() {
    static TCommitSteps steps;
    return steps;
}

}  // namespace

int TCommitSteps::Sync(int Handle, const std::string&) {
    struct stat st{};
    const int rc = ::fstat(Handle, &st) == 0 && S_ISDIR(st.st_mode) ? ::fsync(Handle) : ::fdatasync(Handle);
    return rc == 0 ? 0 : errno;
}

int TCommitSteps::Rename(int FromFolder, const std::string& Name, int ToFolder) {
    return ::renameat(FromFolder, Name.c_str(), ToFolder, Name.c_str()) == 0 ? 0 : errno;
}

TOutputTransaction::TOutputTransaction(const std::string& OutputFolder, TCommitSteps* Steps)
    : FOutputFolder(OutputFolder), FSteps(Steps ? Steps : &DefaultSteps()) {
    const std::string folder = Shown(FOutputFolder);
    FFolderHandle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (FFolderHandle < 0) {
        throw std::runtime_error("Cannot use output folder \"" + folder + "\". " + std::strerror(errno));
    }
    try {
        // A lock on the folder itself: it leaves no file behind, and ends with the process.
        if (::flock(FFolderHandle, LOCK_EX | LOCK_NB) != 0) {
            const int code = errno;
            if (code == EWOULDBLOCK) {
                throw std::runtime_error("Another conversion is writing into the output folder \"" + folder +
                                         "\". Wait until it has finished or choose another folder");
            }
            throw std::runtime_error("Cannot lock output folder \"" + folder + "\". " + std::strerror(code));
        }
        FinishEarlierRuns();
        // A name no one can guess, made here and nowhere else: mkdir fails on anything that
        // already has the name, a planted link included.
        int code = EEXIST;
        for (int attempt = 0; attempt < 100 && code == EEXIST; ++attempt) {
            FWorkName = NewWorkName();
            code = ::mkdirat(FFolderHandle, FWorkName.c_str(), 0700) == 0 ? 0 : errno;
        }
        if (code != 0) {
            throw std::runtime_error("Cannot create files in output folder \"" + folder + "\". " + std::strerror(code));
        }
        FWorkHandle = ::openat(FFolderHandle, FWorkName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat work{};
        if (FWorkHandle < 0 || ::fstat(FWorkHandle, &work) != 0 || work.st_uid != ::geteuid()) {
            const int error = FWorkHandle < 0 ? errno : EPERM;
            throw std::runtime_error("Cannot create files in output folder \"" + folder + "\". " +
                                     std::strerror(error));
        }
        // The writers reach the folder through its descriptor; without /proc, by its name.
        const std::string byHandle = "/proc/self/fd/" + std::to_string(FWorkHandle);
        struct stat reached{};
        FWorkFolder = ::stat(byHandle.c_str(), &reached) == 0 && SameFile(reached, work)
                          ? byHandle + "/"
                          : FOutputFolder + FWorkName + "/";
    } catch (...) {
        if (FWorkHandle >= 0) ::close(FWorkHandle);
        ::close(FFolderHandle);
        throw;
    }
}

TOutputTransaction::~TOutputTransaction() {
    if (!FDone) Rollback();
    if (FWorkHandle >= 0) ::close(FWorkHandle);
    if (FFolderHandle >= 0) ::close(FFolderHandle);
}

std::string TOutputTransaction::FinalName(const std::string& Name) const {
    return ExpandFileName(FOutputFolder + Name);
}

// With the lock held, any work folder lying here was left by a run that was killed. One with a
// complete commit record was killed while it moved its files: the rest are moved now.
void TOutputTransaction::FinishEarlierRuns() {
    std::vector<std::string> entries;
    Names(FFolderHandle, entries);
    std::sort(entries.begin(), entries.end());
    for (const std::string& name : entries) {
        if (!IsWorkName(name)) continue;
        struct stat entry{}, opened{};
        if (::fstatat(FFolderHandle, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(entry.st_mode) ||
            entry.st_uid != ::geteuid()) {
            continue;
        }
        const int work = ::openat(FFolderHandle, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (work < 0) continue;
        if (::fstat(work, &opened) != 0 || !SameFile(entry, opened)) {
            ::close(work);
            continue;
        }
        std::vector<std::string> record;
        if (ReadRecord(work, record)) {
            for (const std::string& file : record) {
                struct stat st{};
                if (::fstatat(work, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // moved before
                if (const int code = FSteps->Rename(work, file, FFolderHandle)) {
                    ::close(work);
                    throw std::runtime_error("An earlier conversion into the output folder \"" + Shown(FOutputFolder) +
                                             "\" was cut short while it moved its files, and they cannot be moved: "
                                             "cannot create file \"" + FinalName(file) + "\". " + std::strerror(code));
                }
            }
            if (const int code = FSteps->Sync(FFolderHandle, Shown(FOutputFolder))) {
                ::close(work);
                throw std::runtime_error("Cannot write output folder \"" + Shown(FOutputFolder) + "\" to the disk. " +
                                         std::strerror(code));
            }
        }
        RemoveWorkFolder(FFolderHandle, name, work);
        ::close(work);
    }
}

void TOutputTransaction::Rollback() noexcept {
    if (FDone) return;
    FDone = true;
    if (FWorkHandle >= 0) RemoveWorkFolder(FFolderHandle, FWorkName, FWorkHandle);
}

std::vector<std::string> TOutputTransaction::Commit() {
    std::vector<std::string> names;
    if (!Names(FWorkHandle, names)) {
        const int code = errno;
        Rollback();
        throw std::runtime_error("Cannot read the files of this run in output folder \"" + Shown(FOutputFolder) +
                                 "\". " + std::strerror(code));
    }
    names.erase(std::remove(names.begin(), names.end(), std::string(kRecordName)), names.end());
    std::sort(names.begin(), names.end());
    auto fail = [this](const std::string& Text) {
        Rollback();
        throw std::runtime_error(Text);
    };
    // A folder in the way of a name would stop the renames half-way: refuse before the first.
    for (const std::string& name : names) {
        struct stat st{};
        if (::fstatat(FFolderHandle, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
            fail("Cannot create file \"" + FinalName(name) + "\". " + std::strerror(EISDIR));
        }
    }
    // Every file on the disk before any of them takes its final name.
    for (const std::string& name : names) {
        const int fd = ::openat(FWorkHandle, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        const int code = fd < 0 ? errno : FSteps->Sync(fd, name);
        if (fd >= 0) ::close(fd);
        if (code != 0) fail("Cannot write file \"" + FinalName(name) + "\" to the disk. " + std::strerror(code));
    }
    std::string record = std::string(kRecordHeader) + "\n";
    for (const std::string& name : names) record += name + "\n";
    record += std::string(kRecordEnd) + "\n";
    {
        const int fd = ::openat(FWorkHandle, kRecordName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        int code = fd < 0 ? errno : WriteAll(fd, record);
        if (code == 0) code = FSteps->Sync(fd, kRecordName);
        if (fd >= 0) ::close(fd);
        if (code == 0) code = FSteps->Sync(FWorkHandle, FWorkName);
        if (code != 0) {
            fail("Cannot write the list of this run's files in output folder \"" + Shown(FOutputFolder) + "\". " +
                 std::strerror(code));
        }
    }
    for (size_t i = 0; i < names.size(); ++i) {
        // renameat replaces the entry itself: a symbolic link of that name goes, its target stays.
        if (const int code = FSteps->Rename(FWorkHandle, names[i], FFolderHandle)) {
            const std::string text = "Cannot create file \"" + FinalName(names[i]) + "\". " + std::strerror(code);
            if (i == 0) fail(text);
            // Some files have their final names: the record stays, and the next run into the
            // folder moves the others.
            FDone = true;
            throw std::runtime_error(text + ". The other files of this run are moved by the next conversion into "
                                            "this folder");
        }
    }
    const int code = FSteps->Sync(FFolderHandle, Shown(FOutputFolder));
    ::unlinkat(FWorkHandle, kRecordName, 0);
    Rollback();
    if (code != 0) {
        throw std::runtime_error("Cannot write output folder \"" + Shown(FOutputFolder) + "\" to the disk. " +
                                 std::strerror(code));
    }
    return names;
}

std::optional<uint64_t> TOutputTransaction::OutputEntrySize(const std::string& Name) const {
    struct stat st{};
    if (FFolderHandle < 0 || ::fstatat(FFolderHandle, Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
}

std::string TOutputTransaction::FinalNames(const std::string& Text) const {
    std::string text = Text;
    const std::string final = ExpandFileName(FOutputFolder.empty() ? "./" : FOutputFolder);
    const std::string named = FOutputFolder + FWorkName + "/";
    ReplaceAll(text, ExpandFileName(FWorkFolder), final);
    ReplaceAll(text, FWorkFolder, FOutputFolder);
    // Libraries that resolve the descriptor's path give the folder's name.
    ReplaceAll(text, ExpandFileName(named), final);
    ReplaceAll(text, named, FOutputFolder);
    return text;
}

}  // namespace itn
