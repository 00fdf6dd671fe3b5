/*
 * Feeds the streaming XML parser a window of text from a file, a .gz file or a memory block.
 * OpenFile or OpenMemory picks the source, Start reads the first bytes to choose the encoding and
 * fills the window, and Refill then slides the kept bytes to the front and appends more. ReadRaw
 * is the lowest layer; ReadText sits on it to drop left-out ranges and record jumps in FJumps,
 * which Position and FilePosition use to map window offsets back to file offsets. UTF-16 input
 * bypasses ReadText and goes through FRaw and DecodeUtf16, which turn it into UTF-8. LineAndColumn
 * and PlaceInFile reopen a file and walk it the same way to name a place for error messages.
 */
#include "input/xml_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "input/gz_input.h"
#include "input/xml_errors.h"
#include "input/xml_text.h"
#include "io/errors.h"
#include "io/streams.h"

namespace itn::xml {

namespace {
// Floor for both SetPageSize and Start, so the window can never be smaller than this.
constexpr size_t kMinPage = 64;  // room for the longest look-ahead of the parser and more
}

TXmlInput::TXmlInput() = default;
// Close resets FGz before FFile, so destruction keeps the same order.
TXmlInput::~TXmlInput() { Close(); }

// A request below the floor is raised to it: SetPageSize(10) gives 64.
void TXmlInput::SetPageSize(size_t Bytes) { FPageSize = std::max(Bytes, kMinPage); }

void TXmlInput::OpenFile(const std::string& FileName) {
    Close();
    // Others may read the file while we do, not write it.
    FFile = std::make_unique<TBLFileStream>(FileName, fmOpenRead | fmShareDenyWrite);
    FHandle = FFile->Handle();
    struct stat st {};
    // st is zero-initialised, so when fstat fails S_ISDIR is false and errno gives the reason; a
    // directory opens fine, hence the explicit EISDIR.
    if (::fstat(FHandle, &st) != 0 || S_ISDIR(st.st_mode)) {
        int code = S_ISDIR(st.st_mode) ? EISDIR : errno;
        FFile.reset();
        FHandle = -1;
        throw EFOpenError("Cannot open file \"" + ExpandFileName(FileName) + "\". " + std::strerror(code));
    }
    // For a .gz file this is the compressed size, which matches what ProgressPosition counts.
    FSize = static_cast<int64_t>(st.st_size);
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(FHandle, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    FFromMemory = false;
    if (IsGzFileName(FileName)) FGz = std::make_unique<TGzReader>(FHandle, FileName);
}

int64_t TXmlInput::ProgressPosition(const char* P) const {
    // Keeps progress in the same unit as Size(): compressed bytes for .gz, text bytes otherwise.
    return FGz ? FGz->CompressedPosition() : Position(P);
}

// Reads and discards the rest of the inflated data in 1 MiB pieces, so any error the inflater
// raises on later data surfaces here.
void TXmlInput::CheckRestOfGz() {
    if (!FGz) return;
    std::unique_ptr<char[]> sink = std::make_unique_for_overwrite<char[]>(size_t{1} << 20);
    while (FGz->Read(sink.get(), size_t{1} << 20) > 0) {
    }
}

void TXmlInput::OpenMemory(std::string_view Data) {
    Close();
    // Only the view is kept; the bytes are not copied.
    FMemory = Data;
    FMemoryPos = 0;
    FFromMemory = true;
    FSize = static_cast<int64_t>(Data.size());
}

void TXmlInput::Close() {
    FGz.reset();  // stops its thread before the file is closed
    FFile.reset();
    FHandle = -1;
    FMemory = {};
    FMemoryPos = 0;
    FFromMemory = false;
    // Buffers are freed, so Start must run again before the window is used.
    FBuf.reset();
    FRaw.reset();
    FCap = FRawCap = 0;
    Cur = End = nullptr;
    FEof = false;
}

// Returns fewer than Count bytes only at end of input; 0 also when nothing is open.
size_t TXmlInput::ReadRaw(char* Dest, size_t Count) {
    if (Count == 0) return 0;
    if (FFromMemory) {
        size_t n = std::min(Count, FMemory.size() - FMemoryPos);
        std::memcpy(Dest, FMemory.data() + FMemoryPos, n);
        FMemoryPos += n;
        return n;
    }
    if (FHandle < 0) return 0;
    // The parser takes a short read for the end of the input, so read until Count bytes have
    // come or the input ends: the inflater hands out one queue buffer at a time, and a pipe
    // gives what its writer has written so far.
    size_t done = 0;
    while (done < Count) {
        if (FGz) {
            const size_t n = FGz->Read(Dest + done, Count - done);
            if (n == 0) break;
            done += n;
            continue;
        }
        const ssize_t n = ::read(FHandle, Dest + done, Count - done);
        // An interrupted read is retried rather than taken as an error or as end of input.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EReadError();
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

// Fills Dest with text that has the left-out ranges removed. FRawPos tracks the file position of
// the next raw byte, and each gap is recorded as a jump from its kept position to the file
// position after the range.
size_t TXmlInput::ReadText(char* Dest, size_t Count) {
    if (FLeaveOut == nullptr) return ReadRaw(Dest, Count);
    const TTextRanges& ranges = *FLeaveOut;
    // The kept text jumps to file position To from Dest + At on.
    auto jump = [&](size_t At, int64_t To) {
        // Dest always points into FBuf (callers are Start and Refill), so this is the gap's offset
        // in the kept text. Two jumps at the same kept position, such as adjacent ranges, merge so
        // that the later one wins.
        const int64_t kept = FBase + (Dest + At - FBuf.get());
        if (!FJumps.empty() && FJumps.back().first == kept) {
            FJumps.back().second = To;
        } else {
            FJumps.emplace_back(kept, To);
        }
    };
    size_t done = 0;
    while (done < Count) {
        // A range that begins here: passed over without reading, as far as it reaches.
        if (FNextLeaveOut < ranges.size() && ranges[FNextLeaveOut].Begin <= FRawPos) {
            const TTextRange& range = ranges[FNextLeaveOut++];
            if (FRawPos < range.End) {
                SkipRaw(range.End - FRawPos);
                jump(done, FRawPos);
            }
            continue;
        }
        // Read a piece, then close up the ranges inside it.
        const size_t n = ReadRaw(Dest + done, Count - done);
        if (n == 0) break;
        const int64_t pieceEnd = FRawPos + static_cast<int64_t>(n);
        const char* from = Dest + done;
        size_t to = done;
        while (FRawPos < pieceEnd) {
            // Keep bytes up to the next range's start, but never beyond this piece, and not behind
            // FRawPos if that range began earlier.
            const int64_t keepUntil = FNextLeaveOut < ranges.size()
                                          ? std::min(pieceEnd, std::max(FRawPos, ranges[FNextLeaveOut].Begin))
                                          : pieceEnd;
            const size_t kept = static_cast<size_t>(keepUntil - FRawPos);
            if (kept > 0 && Dest + to != from) std::memmove(Dest + to, from, kept);
            to += kept;
            from += kept;
            FRawPos = keepUntil;
            if (FRawPos == pieceEnd) break;
            // In a range: drop what of it this piece holds.
            const TTextRange& range = ranges[FNextLeaveOut];
            const int64_t dropUntil = std::min(pieceEnd, range.End);
            from += dropUntil - FRawPos;
            FRawPos = dropUntil;
            // Only a range that ends within this piece is finished; otherwise the next piece
            // continues dropping it.
            if (FRawPos == range.End) {
                ++FNextLeaveOut;
                jump(to, FRawPos);
            }
        }
        done = to;
    }
    return done;
}

void TXmlInput::SkipRaw(int64_t Count) {
    if (FFromMemory) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(Count, static_cast<int64_t>(FMemory.size() - FMemoryPos)));
        FMemoryPos += n;
        FRawPos += static_cast<int64_t>(n);
        return;
    }
    // lseek fails on a pipe, and .gz text cannot be seeked; both fall through to reading and
    // dropping.
    if (!FGz && FHandle >= 0 && ::lseek(FHandle, Count, SEEK_CUR) >= 0) {
        FRawPos += Count;
        return;
    }
    // Inflated text (or a pipe) is read and dropped.
    constexpr size_t kPiece = size_t{1} << 20;
    std::unique_ptr<char[]> sink = std::make_unique_for_overwrite<char[]>(kPiece);
    while (Count > 0) {
        const size_t n = ReadRaw(sink.get(), static_cast<size_t>(std::min<int64_t>(Count, kPiece)));
        // The input ended inside the range; FRawPos stops at the last byte that was actually read.
        if (n == 0) return;
        Count -= static_cast<int64_t>(n);
        FRawPos += static_cast<int64_t>(n);
    }
}

// Uses the latest jump at or before Kept. With a single jump (10, 20), kept position 15 maps to 25
// and kept position 5 stays 5.
int64_t TXmlInput::FilePosition(int64_t Kept) const {
    for (size_t i = FJumps.size(); i-- > 0;) {
        if (FJumps[i].first <= Kept) return FJumps[i].second + (Kept - FJumps[i].first);
    }
    return Kept;
}

// Resets all window and leave-out state, so the same object can be started again after a new Open.
TSourceEncoding TXmlInput::Start(bool AssumeUtf8) {
    FCap = std::max(FPageSize, kMinPage);
    FBuf = std::make_unique_for_overwrite<char[]>(FCap);
    FBase = 0;
    FEof = false;
    FNextLeaveOut = 0;
    FRawPos = 0;
    FJumps.clear();
    size_t n = 0;
    // Reads until at least four bytes have come, which is enough to match every byte-order
    // pattern, or until the input ends.
    while (n < 4) {
        size_t k = ReadText(FBuf.get() + n, FCap - n);
        if (k == 0) break;
        n += k;
    }
    int b[4];
    // Missing bytes become -1, so a short input matches no pattern.
    for (int i = 0; i < 4; ++i) b[i] = static_cast<size_t>(i) < n ? static_cast<unsigned char>(FBuf[i]) : -1;
    auto is = [&](int b0, int b1, int b2, int b3) { return b[0] == b0 && b[1] == b1 && b[2] == b2 && b[3] == b3; };
    auto starts2 = [&](int b0, int b1) { return b[0] == b0 && b[1] == b1; };

    size_t skip = 0;
    TSourceEncoding enc = TSourceEncoding::seSingleByte;
    if (AssumeUtf8) {
        enc = TSourceEncoding::seUtf8;
        if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) skip = 3;
    } else {
        // Four-byte marks first, so that a UCS-4 mark is not taken for a UTF-16 one.
        if (is(0x00, 0x00, 0xFE, 0xFF) || is(0xFF, 0xFE, 0x00, 0x00) || is(0x00, 0x00, 0xFF, 0xFE) ||
            is(0xFE, 0xFF, 0x00, 0x00) || is(0x00, 0x00, 0x00, 0x3C) || is(0x3C, 0x00, 0x00, 0x00) ||
            is(0x00, 0x00, 0x3C, 0x00) || is(0x00, 0x3C, 0x00, 0x00) || is(0x4C, 0x6F, 0xA7, 0x94))
            throw EXmlParseError("Unsupported string encoding");
        // Two-byte marks are tested after the four-byte layouts have been ruled out. Without a
        // mark, UTF-16 is recognised from a fixed four-byte start; skip then stays 0, so those
        // bytes remain text.
        if (starts2(0xFE, 0xFF)) {
            enc = TSourceEncoding::seUtf16BE;
            skip = 2;
        } else if (starts2(0xFF, 0xFE)) {
            enc = TSourceEncoding::seUtf16LE;
            skip = 2;
        } else if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
            enc = TSourceEncoding::seUtf8;
            skip = 3;
        } else if (is(0x00, 0x3C, 0x00, 0x3F)) {
            enc = TSourceEncoding::seUtf16BE;
        } else if (is(0x3C, 0x00, 0x3F, 0x00)) {
            enc = TSourceEncoding::seUtf16LE;
        }
    }
    FEncoding = enc;
    // Only UTF-16 is converted; every other encoding puts the file's bytes in the window
    // unchanged.
    FPassThrough = !(enc == TSourceEncoding::seUtf16LE || enc == TSourceEncoding::seUtf16BE);
    if (!FPassThrough && FLeaveOut && !FLeaveOut->empty())
        throw std::logic_error("TXmlInput.Start : ranges cannot be left out of UTF-16 text");

    // The bytes after the mark move to FRaw, and the window starts empty, so the first Refill
    // decodes them. FRawCap equals FCap, so the n - skip bytes fit. FRawConsumed starts at skip,
    // so positions include the mark.
    if (enc == TSourceEncoding::seUtf16LE || enc == TSourceEncoding::seUtf16BE) {
        FRawCap = FCap;
        FRaw = std::make_unique_for_overwrite<char[]>(FRawCap);
        FRawBegin = 0;
        FRawEnd = n - skip;
        std::memcpy(FRaw.get(), FBuf.get() + skip, FRawEnd);
        FRawEof = false;
        FRawConsumed = static_cast<int64_t>(skip);
        Cur = End = FBuf.get();
    } else {
        Cur = FBuf.get() + skip;
        End = FBuf.get() + n;
        // An empty input sets FEof at once, so the first Refill returns false.
        if (n == 0) FEof = true;
        // This covers the first block only; Refill checks each later block.
        if (FRefuseNul && std::memchr(Cur, 0, static_cast<size_t>(End - Cur)))
            throw EXmlParseError("Character 0 in the text");
    }
    return enc;
}

// Doubles the capacity until MinFree bytes are free past the used part. Example: FCap 64, used 40,
// MinFree 33 needs 128. Keep becomes the front because Refill has already moved the kept bytes
// there.
void TXmlInput::Grow(size_t MinFree, char*& Keep) {
    // Called with the kept bytes at the front of the buffer.
    const size_t used = static_cast<size_t>(End - FBuf.get());
    size_t cap = FCap;
    while (cap - used < MinFree) cap *= 2;
    auto buf = std::make_unique_for_overwrite<char[]>(cap);
    std::memcpy(buf.get(), FBuf.get(), used);
    const size_t cur = static_cast<size_t>(Cur - FBuf.get());
    FBuf = std::move(buf);
    FCap = cap;
    Keep = FBuf.get();
    Cur = FBuf.get() + cur;
    End = FBuf.get() + used;
}

// Moves Keep..End to the front and advances FBase by the bytes dropped, so Position stays right.
// Cur keeps its offset from Keep.
bool TXmlInput::Refill(char*& Keep) {
    char* buf = FBuf.get();
    const size_t keep_off = static_cast<size_t>(Keep - buf);
    const size_t cur_off = static_cast<size_t>(Cur - buf);
    const size_t used = static_cast<size_t>(End - Keep);
    if (keep_off > 0) {
        std::memmove(buf, Keep, used);
        FBase += static_cast<int64_t>(keep_off);
        // Only the last jump at or before the window's start still applies to it.
        size_t k = 0;
        while (k + 1 < FJumps.size() && FJumps[k + 1].first <= FBase) ++k;
        if (k > 0) FJumps.erase(FJumps.begin(), FJumps.begin() + static_cast<ptrdiff_t>(k));
    }
    Keep = buf;
    Cur = buf + (cur_off - keep_off);
    End = buf + used;
    // The bytes are still compacted at end of input, so Keep and Cur stay valid for the caller
    // even when false is returned.
    if (FEof) return false;
    // Keep at least half of the window free, so that every refill reads a good share of a
    // page and a token is re-scanned only a few times however long it is.
    if (FCap - used < FCap / 2) Grow(FCap / 2 + 1, Keep);

    if (!FPassThrough) {
        // For UTF-16 input the decoder writes straight into the free part of the window.
        size_t k = DecodeUtf16(End, FCap - used);
        if (k == 0) {
            FEof = true;
            return false;
        }
        End += k;
        return true;
    }
    size_t k = ReadText(End, FCap - used);
    if (k == 0) {
        FEof = true;
        return false;
    }
    if (FRefuseNul && std::memchr(End, 0, k)) throw EXmlParseError("Character 0 in the text");
    End += k;
    return true;
}

// Converts raw UTF-16 bytes from FRaw into UTF-8 at Dest. FRaw is topped up whenever fewer than
// four bytes remain, so a surrogate pair is always seen whole until the input ends.
size_t TXmlInput::DecodeUtf16(char* Dest, size_t Room) {
    const bool be = FEncoding == TSourceEncoding::seUtf16BE;
    std::string out;  // small staging buffer for one code point
    size_t produced = 0;
    for (;;) {
        if (FRawEnd - FRawBegin < 4 && !FRawEof) {
            std::memmove(FRaw.get(), FRaw.get() + FRawBegin, FRawEnd - FRawBegin);
            FRawEnd -= FRawBegin;
            FRawBegin = 0;
            size_t k = ReadRaw(FRaw.get() + FRawEnd, FRawCap - FRawEnd);
            // With FRawEof set, the next pass no longer reads and goes on to decode what is left.
            if (k == 0) FRawEof = true;
            FRawEnd += k;
            continue;
        }
        const size_t avail = FRawEnd - FRawBegin;
        if (avail < 2) {
            if (avail == 1 && FRawEof) {  // a lone last byte: not a character
                ++FRawBegin;
                ++FRawConsumed;
            }
            break;
        }
        // One code point needs at most four UTF-8 bytes, so the loop stops while that much room
        // cannot be guaranteed.
        if (Room - produced < 4) break;
        const auto* r = reinterpret_cast<const unsigned char*>(FRaw.get() + FRawBegin);
        auto unit = [&](size_t i) -> uint32_t {
            return be ? (static_cast<uint32_t>(r[i]) << 8 | r[i + 1]) : (static_cast<uint32_t>(r[i + 1]) << 8 | r[i]);
        };
        uint32_t cp = unit(0);
        size_t used = 2;
        // A valid pair combines into one code point, for example D801 DC37 gives 0x10000 + (1 <<
        // 10) + 0x37 = 0x10437. An unpaired half becomes U+FFFD, and only its two bytes are
        // consumed.
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (avail >= 4) {
                uint32_t lo = unit(2);
                if (lo >= 0xDC00 && lo <= 0xDFFF) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    used = 4;
                } else {
                    cp = 0xFFFD;
                }
            } else {
                cp = 0xFFFD;  // end of input after a high surrogate
            }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        FRawBegin += used;
        FRawConsumed += static_cast<int64_t>(used);
        if (cp < 0x80) {
            Dest[produced++] = static_cast<char>(cp);
        } else {
            out.clear();
            AppendUtf8(out, cp);
            std::memcpy(Dest + produced, out.data(), out.size());
            produced += out.size();
        }
    }
    return produced;
}


// Reads the file again from the start with the default Start, without left-out ranges or the NUL
// check. It counts newlines with memchr up to Position.
void LineAndColumn(const std::string& FileName, int64_t Position, int64_t& Line, int64_t& Column) {
    TXmlInput in;
    in.OpenFile(FileName);
    in.Start();
    Line = 1;
    int64_t lineStart = 0;
    for (;;) {
        while (in.Cur < in.End) {
            const int64_t at = in.Position(in.Cur);
            if (at >= Position) break;
            // The scan is limited so that it never passes Position.
            const size_t n = static_cast<size_t>(std::min<int64_t>(in.End - in.Cur, Position - at));
            const char* newline = static_cast<const char*>(std::memchr(in.Cur, '\n', n));
            if (newline == nullptr) {
                in.Cur += n;
                continue;
            }
            ++Line;
            in.Cur = const_cast<char*>(newline) + 1;
            lineStart = in.Position(in.Cur);
        }
        // The inner loop stopped at Position, not at the end of the window.
        if (in.Cur < in.End) break;
        // Keep equals End, so nothing is kept and the whole window is reused.
        char* keep = in.End;
        if (!in.Refill(keep)) break;
    }
    // Example: Position 15 with the last newline at 9 gives lineStart 10 and column 6.
    Column = std::max<int64_t>(Position, lineStart) - lineStart + 1;
}

std::string PlaceInFile(const std::string& FileName, int64_t Position) {
    // Only the last path component is used, not the directory.
    std::string place = std::filesystem::path(FileName).filename().string();
    try {
        int64_t line = 0, column = 0;
        LineAndColumn(FileName, Position, line, column);
        place += ", line " + std::to_string(line) + ", column " + std::to_string(column);
    } catch (const std::exception&) {
        // The file cannot be read again: its name alone still says where.
    }
    return place;
}

}  // namespace itn::xml
