// The urban paths converter: reads every urban paths file of a run, keeps path links,
// connecting links, path nodes and connecting nodes in memory, hands the connecting nodes to
// the road job and writes its links as the first records of the network file.
//
// Each file is streamed once (urban_file_reader.h), the next one on a second thread while the
// converter merges the one before into its lists. The merging keeps the order of two passes
// over the files. Pass 1, file by file: the departed features, the path links, the path link
// information (classifications), the connecting nodes and the path nodes. Pass 2: the
// connecting links, whose ends are resolved against the nodes of all files. Consequences:
// - a path link information feature finds only path links of its own file or earlier files;
// - a departed feature excludes features read after its file's departed list (its own file
//   included), not features already collected from earlier files;
// - connecting links see the nodes of every file.
// Notices go to the log publisher as trace messages.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "io/input_identity.h"
#include "urban/sorted_list.h"
#include "urban/urban_file_reader.h"
#include "urban/urban_links.h"
#include "urban/urban_records.h"

namespace itn {

class TUrbanPathData;

using TStatusChangedEvent = std::function<void(TUrbanPathData& Sender, const std::string& Status)>;
using TItemChangedEvent = std::function<void(TUrbanPathData& Sender, int32_t Item)>;

class TUrbanPathData : public TUrbanLinks {
public:
    // aSaveBetweenPhases is the job's save-unzipped option, which has no effect any more: .gz
    // input is inflated in memory by each pass, and nothing is written beside it.
    explicit TUrbanPathData(bool aSaveBetweenPhases = false);
    ~TUrbanPathData() override;
    TUrbanPathData(const TUrbanPathData&) = delete;
    TUrbanPathData& operator=(const TUrbanPathData&) = delete;

    TStatusChangedEvent OnStatus;     // "Phase 1 / 2", "Phase 2 / 2"
    TItemChangedEvent OnItemChanged;  // zero-based index of the file about to be read, per pass
    // "No ITN urban path features found in <file>" for a file without any path link, path
    // node, connecting node, connecting link or path link information; the run goes on.
    TStatusChangedEvent OnWarning;
    // Set by another thread (or a signal handler) to stop at the next feature with EStopped.
    const std::atomic<bool>* Stop = nullptr;

    using TPathLinkList = TSortedList<TPathLinkInformationData, &TPathLinkInformationData::PathLinkID>;
    using TPathNodeList = TSortedList<TPathNodeInformation, &TPathNodeInformation::PathNodeId>;
    using TConnectingNodeList = TSortedList<TConnectingNodeInformation, &TConnectingNodeInformation::ConnectingNodeID>;
    using TConnectingLinkList =
        TSortedList<TConnectingLinkInformationData, &TConnectingLinkInformationData::ConnectingLinkID>;

    // Reads the files (.gz, .gml or .xml) in list order. Errors leave by exception.
    void ProcessData(const std::vector<std::string>& afiles);

    // TOIDs of departed features in reading order, duplicates included.
    const std::vector<std::string>& DepartedList() const { return fDepartedList; }
    const TPathLinkList& PathLinkDataList() const { return fPathLinkDataList; }
    const TPathNodeList& PathNodeDataList() const { return fPathNodeDataList; }
    const TConnectingNodeList& ConnectingNodes() const { return fConnectingNodes; }
    const TConnectingLinkList& ConnectingLinkDataList() const { return fConnectingLinkDataList; }

    int32_t ConnectingNodeCount() const override { return fConnectingNodes.Count(); }
    const TConnectingNodeInformation& ConnectingNode(int32_t Index) const override {
        return fConnectingNodes.Value(Index);
    }

    // Hands the path links, then the connecting links, each in ascending TOID order, to Write
    // and releases them: a second call hands over nothing and returns 0.
    int32_t WriteGisFile(const TUrbanLinkWriter& Write) override;

private:
    void DoStatus(const std::string& Text);
    void DoItemChanged(int32_t Index);
    void CheckStop() const;
    // Raises EXML naming the value, the feature, the file, the line and the column when the
    // reading found a coordinate text it refuses (Bad not null).
    static void CheckCoordinates(const std::string& FileName, const TBadCoordinate* Bad, const std::string& Toid);
    TUrbanFileFeatures ReadFile(const std::string& FileName, const std::atomic<bool>* Abandon);

    // Pass 1 of one file: its departed features first, then each kind of feature in turn.
    void MergeFirstPass(TUrbanFileFeatures& File, const std::string& FileName);
    void MergePathLinks(TUrbanFileFeatures& File, const std::string& FileName);
    void MergePathLinkInformation(TUrbanFileFeatures& File);
    void MergeConnectingNodes(TUrbanFileFeatures& File, const std::string& FileName);
    void MergePathNodes(TUrbanFileFeatures& File, const std::string& FileName);
    // Pass 2 of one file.
    void MergeConnectingLinks(TFeatureList<TUrbanFileFeatures::TConnectingLink>& Links);

    bool IsDeparted(std::string_view Toid, uint64_t Hash) const;

    std::vector<std::string> fDepartedList;
    std::unordered_set<std::string, TCaseInsensitiveHash, TCaseInsensitiveEqual> fDepartedSet;  // the same TOIDs
    std::unordered_set<uint64_t> fDepartedHashes;  // their hashes: most features are told apart by these
    TPathLinkList fPathLinkDataList;
    TPathNodeList fPathNodeDataList;
    TConnectingNodeList fConnectingNodes;
    TConnectingLinkList fConnectingLinkDataList;
    TInputIdentities fIdentities;  // of the files as pass 1 read them
};

}  // namespace itn
