// Which members of a road file (the children of its document element) phases 2 and 3 need.
//
// Phase 1 reads every node of a file. Beside it, the survey notes for each member whether
// phase 2 or phase 3 would react to anything in it; what neither reacts to is left out of
// their reading, so that phase 2 reads roads and road information and phase 3 road links,
// ferries and little else. Leaving a member out gives the same tables and the same output as
// reading it, because every state of those passes that lives longer than a member is either
// set afresh at the start of each member or changed only by nodes that make the survey keep
// their member. The names below are those the passes' handlers test; a change there needs
// the same change here.
//
// Below the features, the survey also checks the elements that only say when and why a
// feature changed (osgb:versionDate, osgb:theme, osgb:changeHistory, the first ones of every
// feature): where none of them in a file holds anything a pass reacts to (or anything that
// would hide their end tag: a comment, a CDATA section, an element of the same name in any
// letter case, a "<" in an attribute value), that pass passes over their content unread
// (TXmlNode::SkipContent).
//
// A file that breaks an assumption of that argument (a node with a fid below a feature, a
// link or route without child nodes, a link or a version before any fid in its member) is
// read whole by the pass concerned. Only UTF-8 and single-byte files are surveyed: UTF-16
// ones are read whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "input/native_xml.h"
#include "input/text_ranges.h"
#include "roadjob/road_names.h"

namespace itn {

class TXmlNode;

// What phases 2 and 3 may leave out of one road file: ranges of members, and the elements
// below features whose content they may pass over (bit i: kSkipCandidates[i]).
struct TFileLeaveOut {
    TTextRanges Phase2, Phase3;
    uint32_t Phase2Skip = 0, Phase3Skip = 0;
};

// What may be left out of file FileIndex, or nullptr (no survey, or no such file).
inline const TFileLeaveOut* LeaveOutOf(const std::vector<TFileLeaveOut>* Files, int32_t FileIndex) {
    if (Files == nullptr || FileIndex < 0 || static_cast<size_t>(FileIndex) >= Files->size()) return nullptr;
    return &(*Files)[static_cast<size_t>(FileIndex)];
}

// The elements at depth 3 whose content may be passed over, and the bit of Name among them
// (0 when it is none of them).
inline constexpr std::string_view kSkipCandidates[] = {"osgb:versionDate", "osgb:theme", "osgb:changeHistory"};
uint32_t SkipCandidateBit(std::string_view Name);

class TMemberSurvey {
public:
    void StartFile();
    // For every node of the file, from phase 1's handlers.
    void NodeNew(const TXmlNode& Node) { NodeNew(Node, Node.HasAttribute("fid"), road_names::KindOf(Node.Name())); }
    void NodeLoaded(const TXmlNode& Node) { NodeLoaded(Node, road_names::KindOf(Node.Name())); }
    // The same when the caller has looked already: HasFid, the node has a fid attribute;
    // Kind, road_names::KindOf its name.
    void NodeNew(const TXmlNode& Node, bool HasFid, uint32_t Kind);
    void NodeLoaded(const TXmlNode& Node, uint32_t Kind);
    // Whether a coordinate text starting now is looked at (phase 3 does not already need its
    // member): otherwise its value is not needed.
    bool ChecksCoordinateText() const { return !FPhase3.Need; }
    // After the file was read without error.
    TFileLeaveOut EndFile();

    // Runs of left-out members shorter than this are read all the same: a jump over a few
    // bytes saves nothing. Past kMaximumRanges ranges in a file (files whose feature kinds
    // alternate all the time) the rest of the file is read whole, to bound the memory.
    static constexpr int64_t kMinimumRange = 64;
    static constexpr size_t kMaximumRanges = size_t{1} << 21;

private:
    // One pass's view: whether it needs the member being read, and the run of members it
    // does not need that ends with the last member read.
    struct TPassView {
        bool Need = false;
        bool Whole = false;  // the pass reads this file whole
        int64_t RunBegin = -1;
        int64_t RunEnd = -1;
        TTextRanges Ranges;
        void MemberEnded(int64_t Start, int64_t End);
        void CloseRun();
    };

    TPassView FPhase2, FPhase3;
    int64_t FMemberStart = 0;
    bool FInRoadMember = false;  // the member is an osgb:roadMember
    bool FFidInMember = false;   // a node of the member so far had a fid
    bool FExact = true;
    // Per depth: whether the node open at that depth has had a child node.
    std::vector<uint8_t> FHadChild;
    // The skip candidate open at depth 3 (its bit, 0 for none), and the candidates whose
    // content each pass may pass over in this file.
    uint32_t FOpenCandidate = 0;
    std::string_view FOpenCandidateName;
    uint32_t FSkip2 = 0, FSkip3 = 0;
};

}  // namespace itn
