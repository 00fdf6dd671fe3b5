// The values the urban paths converter reads, made from the text as written in the file. The
// rules are those of the whole-document reading the converter used before it streamed its
// files, so that every value, and with it every output byte, stays the same:
// - bytes that are not well-formed UTF-8 become U+FFFD, whatever the declaration names;
// - an element's text joins its text runs and CDATA sections (and those of its descendants) in
//   document order; a run of blanks only (space, tab, CR, LF) counts for nothing;
// - CR LF and a lone CR read as one line break, and every line break comes back as CR LF;
// - the references &lt; &gt; &amp; &apos; &quot; &#N; &#xN; are resolved (others stay as
//   written); a value ends at a character 0;
// - in an attribute value each blank, and each CR LF pair, reads as one space.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace itn::urban_text {

// The text with every byte that is not part of a well-formed UTF-8 sequence replaced by U+FFFD.
std::string WellFormedUtf8(std::string Text);

// Appends a text run of element content as the element's text takes it.
void AppendRun(std::string& Text, std::string_view Run);
// Appends the content of a CDATA section.
void AppendCData(std::string& Text, std::string_view Content);
// An attribute value as written between its quotes, as the value reads.
std::string AttributeValue(std::string_view Written);

// The text read as a decimal 32-bit integer: blanks at both ends and a "+" sign allowed, 0 when
// it is empty or not such an integer.
int32_t ToInt32(std::string_view Text);

}  // namespace itn::urban_text
