#include "urban/urban_text.h"

#include <charconv>
#include <cstring>


namespace itn::urban_text {

namespace {

bool IsBlankByte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Length of the well-formed UTF-8 sequence at p, or 0 when the bytes there are not one.
size_t Utf8SequenceLength(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = p[0];
    if (c < 0x80) return 1;
    auto cont = [&](size_t i, unsigned char lo, unsigned char hi) { return p + i < end && p[i] >= lo && p[i] <= hi; };
    if (c >= 0xC2 && c <= 0xDF) return cont(1, 0x80, 0xBF) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80;
        const unsigned char hi = c == 0xED ? 0x9F : 0xBF;
        return cont(1, lo, hi) && cont(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned char lo = c == 0xF0 ? 0x90 : 0x80;
        const unsigned char hi = c == 0xF4 ? 0x8F : 0xBF;
        return cont(1, lo, hi) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// The text with every byte that is not part of a well-formed UTF-8 sequence replaced by U+FFFD.
// Text of ASCII only (nearly all ITN text) comes back as it is, in Scratch's stead.
std::string_view WellFormed(std::string_view Text, std::string& Scratch) {
    size_t i = 0;
    while (i < Text.size() && static_cast<unsigned char>(Text[i]) < 0x80) ++i;
    if (i == Text.size()) return Text;
    const auto* p = reinterpret_cast<const unsigned char*>(Text.data());
    const auto* end = p + Text.size();
    const unsigned char* at = p + i;
    bool clean = true;
    for (const unsigned char* q = at; q < end;) {
        const size_t n = Utf8SequenceLength(q, end);
        if (n == 0) {
            clean = false;
            break;
        }
        q += n;
    }
    if (clean) return Text;
    Scratch.assign(Text.data(), i);
    while (at < end) {
        const size_t n = Utf8SequenceLength(at, end);
        if (n == 0) {
            Scratch += "\xEF\xBF\xBD";
            ++at;
        } else {
            Scratch.append(reinterpret_cast<const char*>(at), n);
            at += n;
        }
    }
    return Scratch;
}

// Appends the code point in UTF-8 as the document reader wrote it (no range checks).
void AppendCodePoint(std::string& Out, uint32_t C) {
    if (C < 0x80) {
        Out += static_cast<char>(C);
    } else if (C < 0x800) {
        Out += static_cast<char>(0xC0 | (C >> 6));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
        Out += static_cast<char>(0xE0 | (C >> 12));
        Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    } else {
        Out += static_cast<char>(0xF0 | (C >> 18));
        Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    }
}

// At Text[At] == '&': when a reference the reader resolves starts there, appends its character
// and returns the index after it; else appends "&" and returns At + 1 (the rest reads as text).
size_t AppendReference(std::string& Out, std::string_view Text, size_t At) {
    auto is = [&](size_t i, char c) { return i < Text.size() && Text[i] == c; };
    size_t i = At + 1;
    if (is(i, '#')) {
        uint32_t code = 0;  // wraps around as the reader's did for absurdly long numbers
        const bool hex = is(i + 1, 'x');
        i += hex ? 2 : 1;
        if (is(i, ';')) {
            Out += '&';
            return At + 1;
        }
        for (;; ++i) {
            if (i >= Text.size()) {
                Out += '&';
                return At + 1;
            }
            const char c = Text[i];
            if (c == ';') break;
            if (c >= '0' && c <= '9') {
                code = code * (hex ? 16 : 10) + static_cast<uint32_t>(c - '0');
            } else if (hex && ((c | ' ') >= 'a' && (c | ' ') <= 'f')) {
                code = code * 16 + static_cast<uint32_t>((c | ' ') - 'a' + 10);
            } else {
                Out += '&';
                return At + 1;
            }
        }
        AppendCodePoint(Out, code);
        return i + 1;
    }
    struct TNamed {
        std::string_view Name;
        char Char;
    };
    static constexpr TNamed kNamed[] = {{"amp;", '&'}, {"apos;", '\''}, {"gt;", '>'}, {"lt;", '<'}, {"quot;", '"'}};
    for (const TNamed& named : kNamed) {
        if (Text.substr(i, named.Name.size()) == named.Name) {
            Out += named.Char;
            return i + named.Name.size();
        }
    }
    Out += '&';
    return At + 1;
}

// Appends Text with every line break ("\n") written as CR LF, up to a character 0.
void AppendWithCrLf(std::string& Out, std::string_view Text) {
    const size_t nul = Text.find('\0');
    if (nul != std::string_view::npos) Text = Text.substr(0, nul);
    size_t from = 0;
    for (size_t lf = Text.find('\n'); lf != std::string_view::npos; lf = Text.find('\n', from)) {
        Out.append(Text.data() + from, lf - from);
        Out += "\r\n";
        from = lf + 1;
    }
    Out.append(Text.data() + from, Text.size() - from);
}

}  // namespace

std::string WellFormedUtf8(std::string Text) {
    std::string scratch;
    const std::string_view checked = WellFormed(Text, scratch);
    if (checked.data() == Text.data()) return Text;
    return scratch;
}

void AppendRun(std::string& Text, std::string_view Run) {
    size_t i = 0;
    while (i < Run.size() && IsBlankByte(Run[i])) ++i;
    if (i == Run.size()) return;
    std::string scratch;
    const std::string_view text = WellFormed(Run, scratch);
    // The common case: nothing to resolve or to turn into CR LF.
    if (text.find_first_of("&\r\n") == std::string_view::npos) {
        Text.append(text);
        return;
    }
    std::string value;
    value.reserve(text.size());
    for (size_t k = 0; k < text.size();) {
        const char c = text[k];
        if (c == '\r') {
            value += '\n';
            k += (k + 1 < text.size() && text[k + 1] == '\n') ? 2 : 1;
        } else if (c == '&') {
            k = AppendReference(value, text, k);
        } else {
            value += c;
            ++k;
        }
    }
    AppendWithCrLf(Text, value);
}

void AppendCData(std::string& Text, std::string_view Content) {
    std::string scratch;
    const std::string_view text = WellFormed(Content, scratch);
    std::string value;
    value.reserve(text.size());
    for (size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '\r') {
            value += '\n';
            if (k + 1 < text.size() && text[k + 1] == '\n') ++k;
        } else {
            value += text[k];
        }
    }
    AppendWithCrLf(Text, value);
}

std::string AttributeValue(std::string_view Written) {
    std::string scratch;
    const std::string_view text = WellFormed(Written, scratch);
    if (text.find_first_of("&\t\r\n") == std::string_view::npos) return std::string(text);
    std::string value;
    value.reserve(text.size());
    for (size_t k = 0; k < text.size();) {
        const char c = text[k];
        if (c == '\r') {
            value += ' ';
            k += (k + 1 < text.size() && text[k + 1] == '\n') ? 2 : 1;
        } else if (c == '\t' || c == '\n') {
            value += ' ';
            ++k;
        } else if (c == '&') {
            k = AppendReference(value, text, k);
        } else {
            value += c;
            ++k;
        }
    }
    std::string out;
    AppendWithCrLf(out, value);
    return out;
}

int32_t ToInt32(std::string_view Text) {
    while (!Text.empty() && static_cast<unsigned char>(Text.front()) <= ' ') Text.remove_prefix(1);
    while (!Text.empty() && static_cast<unsigned char>(Text.back()) <= ' ') Text.remove_suffix(1);
    if (Text.size() > 1 && Text[0] == '+' && Text[1] != '-') Text.remove_prefix(1);
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), value, 10);
    if (ec != std::errc() || end != Text.data() + Text.size() || Text.empty()) return 0;
    return value;
}

}  // namespace itn::urban_text
