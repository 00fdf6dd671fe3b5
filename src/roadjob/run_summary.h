// What a completed run wrote and left out: the closing lines of the window's message list and
// of the command line's standard output. The road job counts as it writes (phase 3, the urban
// links, the turn tables), the output set adds its files; the front ends only print.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace itn {

// Records of the network file by kind, and the links of the road files that were not written.
struct TLinkCounts {
    int64_t RoadLinks = 0;         // records of road links, the pieces and halves among them
    int64_t SplitPieces = 0;       // of those: pieces of links divided at connecting nodes
    int64_t ClosedLinkHalves = 0;  // of those: halves of closed links (split loop links)
    int64_t PathLinks = 0;
    int64_t ConnectingLinks = 0;
    int64_t FerryLinks = 0;
    // Road and ferry link elements passed over: named by a departed feature, or of an older
    // version than another one of the same TOID.
    int64_t Departed = 0;
    int64_t Superseded = 0;
    // Road link elements whose TOID had been written already (overlapping tiles).
    int64_t Repeated = 0;
    // Ferry links whose ferry nodes were not found.
    int64_t FerryLinksWithoutNodes = 0;

    int64_t Records() const { return RoadLinks + PathLinks + ConnectingLinks + FerryLinks; }
    TLinkCounts& operator+=(const TLinkCounts& Other);
};

struct TRunSummary {
    TLinkCounts Links;
    // turn.txt, when the run wrote it.
    bool TurnFile = false;
    int64_t NoTurns = 0;          // kind 0: from one link into another
    int64_t NoTurnSequences = 0;  // kind 5: through a sequence of links
    int64_t MandatoryTurns = 0;   // kind 3
    // The output folder (absolute, with trailing separator) and the files the run put there.
    struct TFile {
        std::string Name;
        uint64_t Size = 0;
    };
    std::string OutputFolder;
    std::vector<TFile> Files;
};

// The lines after "Done in ...", the same for the window and the command line.
std::vector<std::string> SummaryLines(const TRunSummary& Summary);

// "812 bytes", "12.3 kB", "4.1 MB", "2.0 GB" (units of 1000).
std::string SizeText(uint64_t Bytes);

}  // namespace itn
