// Handing the urban links to the road job, which writes them as the first records of the
// network file.
#include "urban/urban_path_data.h"

namespace itn {

int32_t TUrbanPathData::WriteGisFile(const TUrbanLinkWriter& Write) {
    int32_t n = 0;
    for (const auto& [toid, link] : fPathLinkDataList) {
        const std::string term =
            link.Classification.empty() ? link.DescriptiveTerm : link.DescriptiveTerm + " - " + link.Classification;
        ++n;
        Write(TUrbanLinkRecord{link.PathLinkID, link.StartNodeGradeSeparation, link.EndNodeGradeSeparation, term, false,
                               link.Coords});
    }
    fPathLinkDataList.Clear();

    // A straight line from the "-" end to the "+" end; one point when an end is missing.
    static const std::string kConnectingLink = "Connecting Link";
    std::string ends;
    for (const auto& [toid, link] : fConnectingLinkDataList) {
        ++n;
        ends.assign(link.StartPoint).append(" ").append(link.Endpoint);
        Write(TUrbanLinkRecord{link.ConnectingLinkID, link.StartNodeGradeSeparation, link.EndNodeGradeSeparation,
                               kConnectingLink, true, ends});
    }
    fConnectingLinkDataList.Clear();
    return n;
}

}  // namespace itn
