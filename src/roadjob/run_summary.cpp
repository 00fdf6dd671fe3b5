#include "roadjob/run_summary.h"

#include <cstdio>

namespace itn {

namespace {

std::string Counted(int64_t N, const char* One, const char* Several) {
    return std::to_string(N) + " " + (N == 1 ? One : Several);
}

}  // namespace

TLinkCounts& TLinkCounts::operator+=(const TLinkCounts& Other) {
    RoadLinks += Other.RoadLinks;
    SplitPieces += Other.SplitPieces;
    ClosedLinkHalves += Other.ClosedLinkHalves;
    PathLinks += Other.PathLinks;
    ConnectingLinks += Other.ConnectingLinks;
    FerryLinks += Other.FerryLinks;
    Departed += Other.Departed;
    Superseded += Other.Superseded;
    Repeated += Other.Repeated;
    FerryLinksWithoutNodes += Other.FerryLinksWithoutNodes;
    return *this;
}

std::string SizeText(uint64_t Bytes) {
    if (Bytes < 1000) return Counted(static_cast<int64_t>(Bytes), "byte", "bytes");
    static const char* const units[] = {"kB", "MB", "GB", "TB"};
    double value = static_cast<double>(Bytes) / 1000;
    size_t unit = 0;
    // 999.96 kB would round to "1000.0 kB": the next unit instead.
    while (value >= 999.95 && unit + 1 < std::size(units)) {
        value /= 1000;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

std::vector<std::string> SummaryLines(const TRunSummary& Summary) {
    const TLinkCounts& c = Summary.Links;
    std::vector<std::string> lines;
    lines.push_back("Records written: " + std::to_string(c.Records()));
    lines.push_back("  road links: " + std::to_string(c.RoadLinks) + " (" +
                    Counted(c.SplitPieces, "piece", "pieces") + " of links divided at connecting nodes, " +
                    Counted(c.ClosedLinkHalves, "half", "halves") + " of closed links)");
    lines.push_back("  path links: " + std::to_string(c.PathLinks));
    lines.push_back("  connecting links: " + std::to_string(c.ConnectingLinks));
    lines.push_back("  ferry links: " + std::to_string(c.FerryLinks));
    std::string leftOut =
        "Links left out: " + std::to_string(c.Departed) + " departed, " + std::to_string(c.Superseded) + " superseded";
    if (c.Repeated > 0) leftOut += ", " + std::to_string(c.Repeated) + " repeated (each written once)";
    if (c.FerryLinksWithoutNodes > 0)
        leftOut += ", " + Counted(c.FerryLinksWithoutNodes, "ferry link", "ferry links") + " without ferry nodes";
    lines.push_back(leftOut);
    if (Summary.TurnFile) {
        lines.push_back("Turn restrictions written: " + std::to_string(Summary.NoTurns) + " No Turn, " +
                        std::to_string(Summary.NoTurnSequences) + " No Turn through several links, " +
                        std::to_string(Summary.MandatoryTurns) + " Mandatory Turn");
    }
    lines.push_back("Output folder: " + Summary.OutputFolder);
    for (const TRunSummary::TFile& file : Summary.Files) lines.push_back("  " + file.Name + " (" + SizeText(file.Size) + ")");
    return lines;
}

}  // namespace itn
