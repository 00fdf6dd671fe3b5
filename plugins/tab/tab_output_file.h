// One output file of a table: appends go through a buffer, blocks can also be written at
// their offset. Every failure is an ETabError naming the file and the system's reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace itn::tab {

class TTabOutputFile {
public:
    TTabOutputFile() = default;
    // Closes the file without reporting (a table abandoned after an error).
    ~TTabOutputFile();
    TTabOutputFile(const TTabOutputFile&) = delete;
    TTabOutputFile& operator=(const TTabOutputFile&) = delete;

    // Creates or empties the file.
    void Create(const std::string& Path);
    // Appends at the end of what was appended so far.
    void Append(const void* Data, size_t Size);
    // Writes at an offset (appended bytes still in the buffer are written first).
    void WriteAt(uint64_t Offset, const void* Data, size_t Size);
    // Bytes appended so far (written or buffered).
    uint64_t AppendEnd() const { return FFlushed + FBuffer.size(); }
    // Writes the buffer and closes the file; reports the first failure.
    void Close();
    const std::string& Path() const { return FPath; }

private:
    void Flush();
    [[noreturn]] void Fail(const char* What, int Error) const;

    int FFd = -1;
    std::string FPath;
    std::vector<uint8_t> FBuffer;
    uint64_t FFlushed = 0;
};

}  // namespace itn::tab
