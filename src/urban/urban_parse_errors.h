// Errors of urban paths files that are not well-formed documents. They are worded as they have
// always been worded for urban files: the reason and place given by a whole-document XML parser
// (pugixml), for instance "Start-end tags mismatch (paths.gml, line 3, column 5)". That parser
// reads the file only once the streaming reader has refused it, so a good file costs nothing.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace itn {

// An urban paths file whose text is not a well-formed document, or a coordinate that is not
// a finite number.
class EXML : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Called when the streaming reader refused FileName with Reason at text position Position (in
// the inflated text of a .gz file). Raises EXML with the document parser's reason and place,
// or with Reason and the reader's place when that parser takes the text. Returns only when
// the file's text is empty, which reads as a document without features.
void CheckRefusedUrbanFile(const std::string& FileName, const std::string& Reason, int64_t Position);

}  // namespace itn
