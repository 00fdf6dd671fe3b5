#include "urban/urban_parse_errors.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <pugixml.hpp>

#include "input/gz_input.h"
#include "input/xml_input.h"
#include "io/errors.h"
#include "io/streams.h"
#include "urban/urban_text.h"

namespace itn {

namespace {

// Up to Limit bytes of the file's text (all of it when Limit is SIZE_MAX); a .gz file is
// inflated as it is read.
std::string ReadText(const std::string& FileName, size_t Limit) {
    TBLFileStream stream(FileName, fmOpenRead | fmShareDenyNone);
    std::string text;
    if (IsGzFileName(FileName)) {
        TGzDecoder decoder(stream.Handle(), FileName);
        char piece[1 << 16];
        while (text.size() < Limit) {
            const size_t n = decoder.Read(piece, std::min(sizeof piece, Limit - text.size()));
            if (n == 0) break;
            text.append(piece, n);
        }
        return text;
    }
    const int64_t size = std::max<int64_t>(stream.Size(), 0);
    text.resize(static_cast<uint64_t>(size) < Limit ? static_cast<size_t>(size) : Limit);
    size_t done = 0;
    while (done < text.size()) {
        const int32_t n = stream.Read(text.data() + done, static_cast<int32_t>(std::min<size_t>(text.size() - done, 1u << 30)));
        if (n < 0) throw EReadError();
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    text.resize(done);
    return text;
}

// "line L, column C" of a byte offset, the column counted in characters.
std::string LocationText(std::string_view TextBefore) {
    int64_t line = 1;
    int64_t column = 1;
    for (const char c : TextBefore) {
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

[[noreturn]] void Raise(const std::string& Reason, const std::string& FileName, std::string_view TextBefore) {
    throw EXML(Reason + " (" + std::filesystem::path(FileName).filename().string() + ", " +
               LocationText(TextBefore) + ")");
}

// Top-level content that is not a document: no root element, a second one, or text outside
// the root element (kept because the text is parsed as a fragment). The reason and where, or
// nullptr.
const char* TopLevelProblem(const pugi::xml_document& Doc, size_t Size, size_t& Offset) {
    int elements = 0;
    for (pugi::xml_node node : Doc.children()) {
        const pugi::xml_node_type type = node.type();
        const ptrdiff_t at = node.offset_debug();
        Offset = at < 0 ? 0 : static_cast<size_t>(at);
        if (type == pugi::node_element && ++elements > 1) return "More than one root element";
        if (type == pugi::node_pcdata || type == pugi::node_cdata) return "Text outside the root element";
    }
    Offset = Size;
    return elements == 0 ? "No document element found" : nullptr;
}

}  // namespace

void CheckRefusedUrbanFile(const std::string& FileName, const std::string& Reason, int64_t Position) {
    // The parser works on the text with malformed UTF-8 replaced, in place, after a line end
    // that keeps the last character from being taken for its terminator.
    std::string text = urban_text::WellFormedUtf8(ReadText(FileName, SIZE_MAX));
    if (text.empty()) return;
    text += '\n';
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_buffer_inplace(
        text.data(), text.size(), pugi::parse_default | pugi::parse_fragment, pugi::encoding_utf8);
    size_t offset = result.offset < 0 ? 0 : static_cast<size_t>(result.offset);
    const char* reason = result ? TopLevelProblem(document, text.size(), offset) : result.description();
    document.reset();
    text.clear();
    text.shrink_to_fit();
    // Where, counted in the text as written.
    if (reason) Raise(reason, FileName, ReadText(FileName, offset));
    Raise(Reason, FileName, ReadText(FileName, static_cast<size_t>(std::max<int64_t>(Position, 0))));
}

}  // namespace itn
