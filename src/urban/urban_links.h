// What the road job takes from the urban paths converter: the connecting nodes, where paths
// join road links, and the path and connecting links, which the road job writes as the first
// records of the network file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <string_view>

namespace itn {

struct TConnectingNodeInformation {
    std::string ConnectingNodeID;  // TOID of the node
    std::string Coords;            // "x,y" as the GML gives it
    std::string RefToItn;          // TOID of the road link the node lies on
};

// One path link or connecting link: the values of its record that are not the same for all.
struct TUrbanLinkRecord {
    const std::string& Toid;
    int32_t ZlevelFrom;
    int32_t ZlevelTo;
    const std::string& DescriptiveTerm;  // of a path link with its classification; "Connecting Link"
    bool ConnectingLink;                 // false: a path link
    // The line as a GML coordinate text, read with CoordsToPoints (urban/coords_to_points.h):
    // a path link's coordinates; a connecting link's "-" end, a blank and its "+" end.
    std::string_view Coordinates;
};
using TUrbanLinkWriter = std::function<void(const TUrbanLinkRecord& Link)>;

class TUrbanLinks {
public:
    virtual ~TUrbanLinks() = default;

    // The connecting nodes in list order.
    virtual int32_t ConnectingNodeCount() const = 0;
    virtual const TConnectingNodeInformation& ConnectingNode(int32_t Index) const = 0;

    // Hands the path links, then the connecting links, each in ascending TOID order, to Write
    // (records 1 to k of the network file); returns k.
    virtual int32_t WriteGisFile(const TUrbanLinkWriter& Write) = 0;
};

}  // namespace itn
