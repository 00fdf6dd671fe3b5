// Reads one urban paths file in a single streaming pass (the road files' reader; plain or .gz
// read in place) and keeps, per kind and in document order, the parts of each feature the
// converter looks at. What a feature contributes (departed features, duplicates, references
// between files) is decided later, when the converter merges the file into its lists.
//
// Features are found where the converter has always looked for them, names matched exactly as
// written: osgb:departedMember/osgb:DepartedFeature, osgb:networkMember/osgb:PathLink,
// .../osgb:PathNode, .../osgb:ConnectingNode, .../osgb:ConnectingLink and
// osgb:pathInformationMember/osgb:PathLinkInformation, below the document element. Values
// follow urban_text.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "urban/urban_records.h"

namespace itn {

struct TUrbanFileFeatures {
    struct TPathLink {
        TPathLinkInformationData Link;  // Classification stays empty here
        bool HasTerm = false;           // an osgb:descriptiveTerm element
        bool HasCoords = false;         // an osgb:polyline/gml:LineString/gml:coordinates element
    };
    struct TPathLinkInformation {
        std::string Toid;
        bool HasReference = false;  // an osgb:referenceToPathLink element
        std::string Reference;      // TOID of its xlink:href
        bool HasClassification = false;
        std::string Classification;  // osgb:environmentQualifier/osgb:classification
    };
    struct TConnectingNode {
        TConnectingNodeInformation Node;
        bool HasReference = false;  // an osgb:referenceToITN element
        bool HasCoords = false;     // an osgb:point/gml:Point/gml:coordinates element
    };
    struct TPathNode {
        TPathNodeInformation Node;
        bool HasCoords = false;
    };
    struct TConnectingLink {
        struct TEnd {
            std::string Node;     // up to 20 characters of the reference
            char Orientation;     // '-', '+', or 0 for any other
            int32_t GradeSeparation;
        };
        std::string Toid;
        std::vector<TEnd> Ends;  // the osgb:directedNode elements in document order
    };

    std::vector<std::string> Departed;  // TOIDs
    std::vector<TPathLink> PathLinks;
    std::vector<TPathLinkInformation> PathLinkInformation;
    std::vector<TConnectingNode> ConnectingNodes;
    std::vector<TPathNode> PathNodes;
    std::vector<TConnectingLink> ConnectingLinks;

    // Appends the features of the text that follows (each kind after its own).
    void Append(TUrbanFileFeatures&& Later);

    // Features the first pass of the converter counts (all kinds but departures and
    // connecting links).
    int64_t FirstPassCount() const {
        return static_cast<int64_t>(PathLinks.size() + PathLinkInformation.size() + ConnectingNodes.size() +
                                    PathNodes.size());
    }
};

// Plain files from this size on are read in two parts at once, the second on another thread.
constexpr int64_t kUrbanTwoPartsFrom = int64_t{16} << 20;

// Reads FileName (.gz inflated as it is read; a large plain file in two parts at once). A plain file that does not exist, and a file of
// no text at all, hold no features. Raises EFOpenError when the file exists but cannot be
// read, EGzError for bad gzip data, EXML (urban_parse_errors.h) when the text is not a
// well-formed document, and EStopped when *Stop or *Abandon turns true (either may be null).
// OnOpened, when given, gets the descriptor of the opened file before anything is read and may
// raise to refuse it.
TUrbanFileFeatures ReadUrbanFile(const std::string& FileName, const std::function<void(int Handle)>& OnOpened,
                                 const std::atomic<bool>* Stop, const std::atomic<bool>* Abandon = nullptr,
                                 int64_t TwoPartsFrom = kUrbanTwoPartsFrom);

// Opens FileName as ReadUrbanFile does, hands the descriptor to OnOpened and reads nothing: a
// later look at a file that was read, to make sure it is still the same one.
void OpenUrbanFile(const std::string& FileName, const std::function<void(int Handle)>& OnOpened);

}  // namespace itn
