// One pass of the road job: the reader of a road file hands it every node. A pass that can
// read a later file on another thread makes a pass of its own for it, with tables of its own,
// and takes those tables in when that file's turn comes.
#pragma once

#include <cstdint>
#include <memory>

#include "input/text_ranges.h"

namespace itn {

class TXmlNode;

class TRoadPass {
public:
    virtual ~TRoadPass() = default;

    // Before the first node of every file (FileIndex: zero-based, in the order of the files).
    virtual void StartFile(int32_t /*FileIndex*/) {}
    virtual void NodeNew(TXmlNode& Node) = 0;
    virtual void NodeLoaded(TXmlNode& Node) = 0;
    // After a file was read without error.
    virtual void EndFile() {}
    // After the last file (or an error): storage kept for the passes of later files goes.
    virtual void EndFiles() {}
    // What the reader may leave out of road file FileIndex (zero-based), as nothing this
    // pass reacts to is there.
    virtual TTextRanges LeaveOut(int32_t /*FileIndex*/) const { return {}; }
    // After a file: false when it held no road network feature (only phase 1 counts them).
    virtual bool FileHeldRoadFeatures() const { return true; }
    // A pass for a later file with empty tables of its own, or none when this pass reads
    // every file itself. It may reuse storage that MergeLater kept from an earlier one, whose
    // memory is in place already.
    virtual std::unique_ptr<TRoadPass> ForLaterFile() { return nullptr; }
    // Takes in the tables of a pass made by ForLaterFile, whose file comes after everything
    // these tables hold.
    virtual void MergeLater(TRoadPass& /*Later*/) {}
};

}  // namespace itn
