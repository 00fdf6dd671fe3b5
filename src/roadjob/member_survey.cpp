#include "roadjob/member_survey.h"

#include <bit>
#include <iterator>
#include <string>
#include <string_view>

#include "gis/gis_functions.h"
#include "input/native_xml.h"
#include "input/xml_text.h"
#include "roadjob/road_names.h"

namespace itn {

using namespace std::string_view_literals;

namespace {

using namespace road_names;

// The reader takes a "<" in an attribute value: there it could spell the end tag of a
// candidate, which a pass passing over the content would stop at.
bool LessThanInAttribute(const TXmlNode& Node) {
    for (int i = 0; i < Node.AttributeCount(); ++i) {
        if (Node.AttributeValue(i).find('<') != std::string::npos) return true;
    }
    return false;
}

}  // namespace

static_assert(std::size(kSkipCandidates) == 3, "road_names has a flag for each skip candidate");

uint32_t SkipCandidateBit(std::string_view Name) { return SkipCandidateBits(KindOf(Name)); }

void TMemberSurvey::TPassView::CloseRun() {
    if (RunBegin >= 0 && RunEnd - RunBegin >= kMinimumRange && Ranges.size() < kMaximumRanges)
        Ranges.push_back(TTextRange{RunBegin, RunEnd});
    RunBegin = -1;
}

void TMemberSurvey::TPassView::MemberEnded(int64_t Start, int64_t End) {
    if (Need) {
        CloseRun();
    } else {
        if (RunBegin < 0) RunBegin = Start;
        RunEnd = End;
    }
    Need = false;
}

void TMemberSurvey::StartFile() {
    FPhase2 = TPassView();
    FPhase3 = TPassView();
    FMemberStart = 0;
    FInRoadMember = false;
    FFidInMember = false;
    FExact = true;
    FHadChild.assign(8, 0);
    FOpenCandidate = 0;
    FOpenCandidateName = {};
    FSkip2 = FSkip3 = (1u << std::size(kSkipCandidates)) - 1;
}

void TMemberSurvey::NodeNew(const TXmlNode& Node, bool HasFid, uint32_t Kind) {
    const int depth = Node.TreeDepth();
    if (depth >= 1) FHadChild[depth - 1] = 1;
    if (static_cast<size_t>(depth) >= FHadChild.size()) FHadChild.resize(depth * 2 + 1, 0);
    FHadChild[depth] = 0;
    if (depth == 0) {
        FExact = FExact && Node.Document()->ExactPositions();
        return;
    }

    if (FOpenCandidate != 0 && depth > 3) {
        // Inside a candidate: what would make a pass miss something, or end it too early.
        if (Node.ElementType() != xeNormal || HasFid || xml::SameTextAscii(Node.Name(), FOpenCandidateName) ||
            LessThanInAttribute(Node)) {
            FSkip2 &= ~FOpenCandidate;
            FSkip3 &= ~FOpenCandidate;
        } else {
            if (Kind & (kPhase2Reads | kPhase2AlsoReads)) FSkip2 &= ~FOpenCandidate;
            if (Kind & (kPhase3Reads | kPhase3AlsoReads)) FSkip3 &= ~FOpenCandidate;
        }
    }
    if (depth == 3 && Node.ElementType() == xeNormal) {
        FOpenCandidate = SkipCandidateBits(Kind);
        if (FOpenCandidate != 0) FOpenCandidateName = kSkipCandidates[std::countr_zero(FOpenCandidate)];
    }
    if (depth == 1) {
        FMemberStart = Node.Document()->NodeStart();
        FInRoadMember = (Kind & kRoadMember) != 0;
        FFidInMember = false;
        // Roads and road information are what phase 2 is for.
        FPhase2.Need = (Kind & (kRoadMember | kRoadInfoMember)) != 0;
    }
    if (HasFid) {
        FFidInMember = true;
        // A feature inside a feature: the passes' idea of the current feature may then
        // depend on members before this one.
        if (depth >= 3) FPhase2.Whole = FPhase3.Whole = true;
    }
    if (Kind == 0) return;
    // Its value is checked against the current feature: before any fid, an earlier member's.
    if (!FFidInMember && (Kind & kVersion)) FPhase2.Whole = FPhase3.Whole = true;
    if ((Kind & kPhase2Reads) || (depth >= 2 && (Kind & kNetworkMember)) || (FInRoadMember && (Kind & kDescriptiveTerm)))
        FPhase2.Need = true;
    if (Kind & kPhase3Reads) {
        FPhase3.Need = true;
        // Its fid would be an earlier member's.
        if (!FFidInMember) FPhase3.Whole = true;
    }
}

void TMemberSurvey::NodeLoaded(const TXmlNode& Node, uint32_t Kind) {
    const int depth = Node.TreeDepth();
    if (depth == 0) return;
    if (depth == 3) FOpenCandidate = 0;
    if (Kind & (kRouteInfo | kRoadLink | kCoordinates)) {
        const bool hadChild = FHadChild[depth] != 0;
        // Phases 2 and 3 tell the end of a route or link by the depth of the node before it.
        if (!hadChild && (Kind & kRouteInfo)) FPhase2.Whole = true;
        if (!hadChild && (Kind & kRoadLink)) FPhase3.Whole = true;
        // Phase 3 checks every coordinate text it meets; keep what its check might refuse. The
        // text as written: a reference in it, which phase 3 would resolve, is no number here.
        if (!FPhase3.Need && (Kind & kCoordinates) && CoordinateProblem(Node.ValueDirect(), true)) {
            FPhase3.Need = true;
            if (!FFidInMember) FPhase3.Whole = true;
        }
    }
    if (depth == 1) {
        const int64_t end = Node.Document()->NodeEnd();
        FPhase2.MemberEnded(FMemberStart, end);
        FPhase3.MemberEnded(FMemberStart, end);
    }
}

TFileLeaveOut TMemberSurvey::EndFile() {
    FPhase2.CloseRun();
    FPhase3.CloseRun();
    TFileLeaveOut result;
    if (FExact && !FPhase2.Whole) result.Phase2 = std::move(FPhase2.Ranges);
    if (FExact && !FPhase3.Whole) result.Phase3 = std::move(FPhase3.Ranges);
    result.Phase2Skip = FSkip2;
    result.Phase3Skip = FSkip3;
    return result;
}

}  // namespace itn
