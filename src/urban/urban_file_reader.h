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
#include <memory>
#include <string>
#include <vector>

#include "gis/gis_functions.h"
#include "urban/sorted_list.h"
#include "urban/urban_records.h"

namespace itn {

// Records in document order, kept in chunks: growing moves no record, and the records of a
// later part of a file are taken over whole.
template <typename T>
class TFeatureList {
public:
    void push_back(T&& Value) {
        if (FChunks.empty() || FChunks.back().size() == kChunk) {
            FChunks.emplace_back();
            FChunks.back().reserve(kChunk);
        }
        FChunks.back().push_back(std::move(Value));
        ++FSize;
    }
    // Appends Later's records after these.
    void Append(TFeatureList&& Later) {
        for (std::vector<T>& chunk : Later.FChunks) FChunks.push_back(std::move(chunk));
        FSize += Later.FSize;
        Later = {};
    }
    size_t size() const { return FSize; }
    bool empty() const { return FSize == 0; }
    const T& operator[](size_t Index) const {
        for (const std::vector<T>& chunk : FChunks) {
            if (Index < chunk.size()) return chunk[Index];
            Index -= chunk.size();
        }
        return FChunks.back().back();  // out of range: not used so
    }
    template <typename TVisit>
    void ForEach(TVisit Visit) {
        for (std::vector<T>& chunk : FChunks)
            for (T& item : chunk) Visit(item);
    }
    template <typename TVisit>
    void ForEach(TVisit Visit) const {
        for (const std::vector<T>& chunk : FChunks)
            for (const T& item : chunk) Visit(item);
    }

private:
    static constexpr size_t kChunk = 4096;
    std::vector<std::vector<T>> FChunks;
    size_t FSize = 0;
};

// A coordinate text the converter refuses (CoordinateProblem): the fault, the value or tuple
// at fault, and where its gml:coordinates element ends in the file's text (as
// TNativeXml::ErrorPosition counts).
struct TBadCoordinate {
    TCoordinateFault Fault = TCoordinateFault::None;
    std::string Text;
    int64_t Position = 0;
};

// Each TOID comes with its hash (TCaseInsensitiveHash), worked out on the reading threads.
struct TUrbanFileFeatures {
    struct TPathLink {
        TPathLinkInformationData Link;  // Classification stays empty here
        uint64_t Hash = 0;
        bool HasTerm = false;           // an osgb:descriptiveTerm element
        bool HasCoords = false;         // an osgb:polyline/gml:LineString/gml:coordinates element
        std::unique_ptr<TBadCoordinate> BadCoordinate;  // null when Coords is fine
    };
    struct TPathLinkInformation {
        std::string Toid;
        uint64_t Hash = 0;
        bool HasReference = false;  // an osgb:referenceToPathLink element
        std::string Reference;      // TOID of its xlink:href
        uint64_t ReferenceHash = 0;
        bool HasClassification = false;
        std::string Classification;  // osgb:environmentQualifier/osgb:classification
    };
    struct TConnectingNode {
        TConnectingNodeInformation Node;
        uint64_t Hash = 0;
        bool HasReference = false;  // an osgb:referenceToITN element
        bool HasCoords = false;     // an osgb:point/gml:Point/gml:coordinates element
        std::unique_ptr<TBadCoordinate> BadCoordinate;
    };
    struct TPathNode {
        TPathNodeInformation Node;
        uint64_t Hash = 0;
        bool HasCoords = false;
        std::unique_ptr<TBadCoordinate> BadCoordinate;
    };
    struct TConnectingLink {
        struct TEnd {
            std::string Node;  // up to 20 characters of the reference
            uint64_t NodeHash;
            char Orientation;  // '-', '+', or 0 for any other
            int32_t GradeSeparation;
        };
        std::string Toid;
        uint64_t Hash = 0;
        std::vector<TEnd> Ends;  // the osgb:directedNode elements in document order
    };

    TFeatureList<std::string> Departed;  // TOIDs
    TFeatureList<TPathLink> PathLinks;
    TFeatureList<TPathLinkInformation> PathLinkInformation;
    TFeatureList<TConnectingNode> ConnectingNodes;
    TFeatureList<TPathNode> PathNodes;
    TFeatureList<TConnectingLink> ConnectingLinks;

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
