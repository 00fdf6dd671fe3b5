// Byte ranges of an XML text: offsets in the file, or in the inflated text of a .gz file.
#pragma once

#include <cstdint>
#include <vector>

namespace itn {

// [Begin, End)
struct TTextRange {
    int64_t Begin = 0;
    int64_t End = 0;
    bool operator==(const TTextRange&) const = default;
};

// Ascending and disjoint.
using TTextRanges = std::vector<TTextRange>;

}  // namespace itn
