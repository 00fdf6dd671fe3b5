#include "tab_output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tab_bytes.h"

namespace itn::tab {

namespace {

constexpr size_t kBufferSize = 1 << 20;

}  // namespace

TTabOutputFile::~TTabOutputFile() {
    if (FFd >= 0) ::close(FFd);
}

void TTabOutputFile::Fail(const char* What, int Error) const {
    throw ETabError(std::string(What) + " \"" + FPath + "\": " + std::strerror(Error));
}

void TTabOutputFile::Create(const std::string& Path) {
    FPath = Path;
    FFd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (FFd < 0) Fail("Cannot create", errno);
    FBuffer.reserve(kBufferSize);
}

void TTabOutputFile::Append(const void* Data, size_t Size) {
    if (FBuffer.size() + Size > kBufferSize) Flush();
    if (Size >= kBufferSize) {
        WriteAt(FFlushed, Data, Size);
        FFlushed += Size;
        return;
    }
    const auto* p = static_cast<const uint8_t*>(Data);
    FBuffer.insert(FBuffer.end(), p, p + Size);
}

void TTabOutputFile::WriteAt(uint64_t Offset, const void* Data, size_t Size) {
    if (Offset + Size > FFlushed && !FBuffer.empty()) Flush();
    const auto* p = static_cast<const uint8_t*>(Data);
    while (Size > 0) {
        const ssize_t n = ::pwrite(FFd, p, Size, static_cast<off_t>(Offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("Cannot write", errno);
        }
        p += n;
        Offset += static_cast<uint64_t>(n);
        Size -= static_cast<size_t>(n);
    }
}

void TTabOutputFile::Flush() {
    if (FBuffer.empty()) return;
    std::vector<uint8_t> pending;
    pending.swap(FBuffer);
    WriteAt(FFlushed, pending.data(), pending.size());
    FFlushed += pending.size();
    pending.clear();
    FBuffer.swap(pending);
}

void TTabOutputFile::Close() {
    if (FFd < 0) return;
    Flush();
    const int fd = FFd;
    FFd = -1;
    if (::close(fd) != 0) Fail("Cannot write", errno);
}

}  // namespace itn::tab
