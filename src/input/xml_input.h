// The byte source of the streaming XML reader: a file read front to back with large read(2)
// calls, a .gz file inflated on a second thread as it is read (or a block of memory, for tests
// and fuzzing), the detection of the encoding from the first bytes, and a window of text that
// the parser scans in place.
//
// The window holds UTF-8 or single-byte text: UTF-8 and single-byte input pass through as
// they are (byte positions are exact), UTF-16 input is converted to UTF-8 while it is read
// (positions then count the UTF-16 bytes converted so far).
//
// Parts of a UTF-8 or single-byte text can be left out (SetLeaveOut): the window then holds
// the rest as if those bytes were not in the file, positions still count the file's bytes,
// and a plain file is not even read there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "input/text_ranges.h"

namespace itn {
class TBLFileStream;
class TGzReader;
}

namespace itn::xml {

enum class TSourceEncoding : uint8_t {
    seSingleByte,  // no byte-order mark: single-byte text until the declaration says otherwise
    seUtf8,        // UTF-8 byte-order mark
    seUtf16LE,
    seUtf16BE,
};

class TXmlInput {
public:
    TXmlInput();
    ~TXmlInput();
    TXmlInput(const TXmlInput&) = delete;
    TXmlInput& operator=(const TXmlInput&) = delete;

    // Opens a file for reading (others may read it, not write it). A name ending in exactly
    // ".gz" is read as gzip data. Raises EFOpenError.
    void OpenFile(const std::string& FileName);
    // Reads from memory instead; Data must stay alive until Close.
    void OpenMemory(std::string_view Data);
    void Close();

    // For .gz input: inflates the rest of the data and raises its EGzError, if any. Damaged
    // compressed data can come out as bad text before the inflater notices, so a parse error
    // of a .gz file is checked against the gzip data first. Does nothing for other input.
    void CheckRestOfGz();

    // Bytes per read call; the window starts at this size and grows only for longer tokens.
    void SetPageSize(size_t Bytes);
    // Raise EXmlParseError "Character 0 in the text" when the text holds a byte 0 (UTF-8 and
    // single-byte text).
    void SetRefuseNul(bool Refuse) { FRefuseNul = Refuse; }
    // Ranges of the text to leave out, before Start; Ranges must outlive the reading. Only for
    // UTF-8 and single-byte text: Start raises std::logic_error for UTF-16 input.
    void SetLeaveOut(const TTextRanges* Ranges) { FLeaveOut = Ranges; }
    // True when positions are byte offsets of the text (not for UTF-16 input).
    bool ExactPositions() const { return FPassThrough; }
    // Size of the file on disk (compressed, for .gz), or of the memory block.
    int64_t Size() const { return FSize; }
    // True for a .gz file, inflated as it is read.
    bool Compressed() const { return FGz != nullptr; }
    // The descriptor of the open file, or -1.
    int Handle() const { return FHandle; }

    // Reads the first bytes and picks the encoding, skipping a byte-order mark. Raises
    // EXmlParseError "Unsupported string encoding" for UCS-4 layouts and EBCDIC. With
    // AssumeUtf8 the text is UTF-8 whatever its first bytes: only a UTF-8 mark is passed over.
    TSourceEncoding Start(bool AssumeUtf8 = false);

    // The window: the parser reads from Cur up to End and moves Cur forward.
    char* Cur = nullptr;
    char* End = nullptr;

    // True when nothing can follow End.
    bool AtEof() const { return FEof; }

    // Makes room and reads more. The bytes from Keep to End are kept: afterwards Keep points
    // at their new place (Cur moves with them and must not lie before Keep). Returns false
    // when no byte could be added (end of input).
    bool Refill(char*& Keep);

    // Position in the text of a window pointer (exact for UTF-8 and single-byte input, also
    // inflated from .gz; for UTF-16 input the bytes converted so far).
    int64_t Position(const char* P) const {
        if (!FPassThrough) return FRawConsumed;
        const int64_t at = FBase + (P - FBuf.get());
        if (FJumps.empty()) return at;
        return FilePosition(at);
    }
    // Position just after the text that ends at P. It differs from Position(P) when a left-out
    // range follows that text: P then also stands for the range's end.
    int64_t EndPosition(const char* P) const {
        if (!FPassThrough || FJumps.empty() || P == FBuf.get()) return Position(P);
        return FilePosition(FBase + (P - 1 - FBuf.get())) + 1;
    }
    // Position for progress, in bytes of the file on disk: Position, or for .gz input the
    // compressed bytes behind the text read so far.
    int64_t ProgressPosition(const char* P) const;

private:
    size_t ReadRaw(char* Dest, size_t Count);
    // ReadRaw, leaving out the ranges of FLeaveOut.
    size_t ReadText(char* Dest, size_t Count);
    // Passes over Count bytes of the input.
    void SkipRaw(int64_t Count);
    // The file position of a position in the text that was kept.
    int64_t FilePosition(int64_t Kept) const;
    void Grow(size_t MinFree, char*& Keep);
    size_t DecodeUtf16(char* Dest, size_t Room);

    // The open file: FFile holds the descriptor FHandle from OpenFile until Close (or the
    // destructor). FGz, when set, reads FHandle on its own thread and is always destroyed
    // before FFile, so the descriptor outlives every read of it.
    int FHandle = -1;
    std::unique_ptr<TBLFileStream> FFile;
    std::unique_ptr<TGzReader> FGz;
    std::string_view FMemory;
    size_t FMemoryPos = 0;
    bool FFromMemory = false;

    int64_t FSize = 0;
    size_t FPageSize = 256 * 1024;

    std::unique_ptr<char[]> FBuf;
    size_t FCap = 0;
    int64_t FBase = 0;  // position of FBuf[0] in the kept text (pass-through modes)

    // Left-out ranges: the next one to come, the file position of the next byte ReadRaw gives,
    // and where the kept text jumps ahead in the file: from kept position first on, the file
    // position is second + (kept - first). Jumps before the window are dropped at refills.
    const TTextRanges* FLeaveOut = nullptr;
    size_t FNextLeaveOut = 0;
    int64_t FRawPos = 0;
    std::vector<std::pair<int64_t, int64_t>> FJumps;
    bool FEof = false;
    bool FRefuseNul = false;

    TSourceEncoding FEncoding = TSourceEncoding::seSingleByte;
    bool FPassThrough = true;  // UTF-8 or single-byte: the window holds the file's bytes
    // UTF-16: raw bytes read but not yet converted.
    std::unique_ptr<char[]> FRaw;
    size_t FRawBegin = 0, FRawEnd = 0, FRawCap = 0;
    bool FRawEof = false;
    int64_t FRawConsumed = 0;  // file position of the first unconverted raw byte
};

// Line and column (both from 1, the column in bytes) of a byte position of a file, counted
// through the same reading as the parser's, for error messages.
void LineAndColumn(const std::string& FileName, int64_t Position, int64_t& Line, int64_t& Column);

// "<name of the file>, line L, column C" of a byte position (LineAndColumn), to follow an error
// message in brackets; the file's name alone when the file cannot be read again.
std::string PlaceInFile(const std::string& FileName, int64_t Position);

}  // namespace itn::xml
