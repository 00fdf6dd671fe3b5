// What phase 3 makes of a road file read on another thread, kept until the file's turn: the
// links it would write with their records (the text after the record's ID, and the geometry),
// the message and the turn.txt end points of each, and the ferry nodes and links it met, all
// in reading order. At the file's turn the links not written by an earlier file get their IDs
// and go to the writer, as if the file had been read then.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gis/geometry_types.h"
#include "roadjob/road_records.h"

namespace itn {

// How the records of one road link divide it.
enum class TLinkDivision : uint8_t { Whole, AtConnectingNodes, Halves };

class TPhase3Log {
public:
    struct TRecord {
        size_t TextEnd;         // in Texts
        size_t CoordinatesEnd;  // in Coordinates; the previous record's end: the geometry is points
        size_t PointsEnd;       // in Points
    };
    struct TLink {
        size_t ToidBegin, ToidEnd;  // in Texts
        size_t RecordsEnd;          // in Records
        int32_t Message = -1;       // in Messages
        bool HasTurnCoord = false;
        TLinkDivision Division = TLinkDivision::Whole;
        TTurnCoord TurnCoord;
    };

    // A link about to be written; its records, message and end points follow.
    void BeginLink(std::string_view Toid);
    void Message(std::string Text);
    void Divided(TLinkDivision Division) { Links.back().Division = Division; }
    // One record: its text from the field after the ID on, and its geometry as a GML
    // coordinate text or as points.
    void Record(std::string_view Text, std::string_view Coordinates);
    void Record(std::string_view Text, const TFloatPoint* Points, int32_t Count);
    void TurnCoord(const TTurnCoord& Coord);
    void FerryNode(const TFerryNodeInformation& Node) { FerryNodes.push_back(Node); }
    // A ferry link element: LinkToid is what the pass checks, Link what it would keep.
    void FerryLink(std::string LinkToid, const TFerryLinkInformation& Link) {
        FerryLinks.emplace_back(std::move(LinkToid), Link);
    }

    // Empties the log; its memory stays for the next file.
    void Clear();
    // Room for the log of a file of about FileBytes bytes (text), so that the texts are not
    // copied as they grow; only what is filled takes memory.
    void Reserve(uint64_t FileBytes);

    std::string_view Toid(const TLink& Link) const {
        return std::string_view(Texts).substr(Link.ToidBegin, Link.ToidEnd - Link.ToidBegin);
    }

    std::vector<TLink> Links;
    std::vector<TRecord> Records;
    std::string Texts;
    std::string Coordinates;
    std::vector<TFloatPoint> Points;
    std::vector<std::string> Messages;
    std::vector<TFerryNodeInformation> FerryNodes;
    std::vector<std::pair<std::string, TFerryLinkInformation>> FerryLinks;
};

}  // namespace itn
