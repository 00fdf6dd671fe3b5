// Reading of the urban paths files: each file streamed once, then merged into the lists in the
// order of the two passes, one kind of feature per Merge... step.
#include "urban/urban_path_data.h"

#include <filesystem>
#include <future>

#include "gis/gis_functions.h"
#include "io/errors.h"
#include "io/log_publisher.h"
#include "urban/urban_file_reader.h"
#include "urban/urban_parse_errors.h"

namespace itn {

namespace {

void Trace(const std::string& Text) { LogPublisher().Trace(Text); }

// The file after the one being merged, read on a second thread. A read-ahead that is not taken
// (the run ends by an error first) is abandoned: its reading stops at the next member.
class TReadAhead {
public:
    template <typename TRead>
    void Start(TRead Read) {
        FAbandon.store(false);
        FFile = std::async(std::launch::async, Read, &FAbandon);
    }
    bool Started() const { return FFile.valid(); }
    TUrbanFileFeatures Take() { return FFile.get(); }  // the reading's error, if it had one
    ~TReadAhead() {
        if (!FFile.valid()) return;
        FAbandon.store(true);
        FFile.wait();
    }

private:
    std::atomic<bool> FAbandon{false};
    std::future<TUrbanFileFeatures> FFile;
};

}  // namespace

TUrbanPathData::TUrbanPathData(bool) {}

TUrbanPathData::~TUrbanPathData() = default;

void TUrbanPathData::DoStatus(const std::string& Text) {
    if (OnStatus) OnStatus(*this, Text);
}

void TUrbanPathData::DoItemChanged(int32_t Index) {
    if (OnItemChanged) OnItemChanged(*this, Index);
    CheckStop();  // after the event: a window handles its Stop command there
}

void TUrbanPathData::CheckCoordinates(const std::string& FileName, std::string_view Coords, const std::string& Toid) {
    const std::string_view value = UnusableCoordinate(Coords);
    if (value.empty()) return;
    throw EXML("'" + std::string(value) + "' is not a finite coordinate in feature " + Toid + " (" +
               std::filesystem::path(FileName).filename().string() + ")");
}

void TUrbanPathData::CheckStop() const {
    if (Stop && Stop->load(std::memory_order_relaxed)) throw EStopped();
}

TUrbanFileFeatures TUrbanPathData::ReadFile(const std::string& FileName, const std::atomic<bool>* Abandon) {
    return ReadUrbanFile(
        FileName, [this, &FileName](int Handle) { fIdentities.Check(FileName, Handle); }, Stop, Abandon);
}

void TUrbanPathData::ProcessData(const std::vector<std::string>& afiles) {
    fIdentities.Clear();
    const auto n = static_cast<int32_t>(afiles.size());
    std::vector<int64_t> features(afiles.size());
    // What pass 2 reads of each file, kept from its one reading.
    std::vector<std::vector<TUrbanFileFeatures::TConnectingLink>> connectingLinks(afiles.size());
    DoStatus("Phase 1 / 2");
    {
        TReadAhead ahead;
        for (int32_t i = 0; i < n; ++i) {
            DoItemChanged(i);
            const std::string& name = afiles[i];
            Trace("Processing file Pass 1 " + name);
            TUrbanFileFeatures file = ahead.Started() ? ahead.Take() : ReadFile(name, nullptr);
            if (i + 1 < n) {
                const std::string& next = afiles[i + 1];
                ahead.Start([this, &next](const std::atomic<bool>* Abandon) { return ReadFile(next, Abandon); });
            }
            features[i] = file.FirstPassCount();
            MergeFirstPass(file, name);
            connectingLinks[i] = std::move(file.ConnectingLinks);
        }
    }
    DoStatus("Phase 2 / 2");
    for (int32_t i = 0; i < n; ++i) {
        DoItemChanged(i);
        Trace("Processing file Pass 2 " + afiles[i]);
        // Nothing is read again, but the file must still be the one pass 1 read.
        OpenUrbanFile(afiles[i], [this, &afiles, i](int Handle) { fIdentities.Check(afiles[i], Handle); });
        features[i] += static_cast<int64_t>(connectingLinks[i].size());
        MergeConnectingLinks(connectingLinks[i]);
        std::vector<TUrbanFileFeatures::TConnectingLink>().swap(connectingLinks[i]);
        if (features[i] == 0 && OnWarning) OnWarning(*this, "No ITN urban path features found in " + afiles[i]);
    }
}

bool TUrbanPathData::IsDeparted(std::string_view Toid) const {
    return !fDepartedSet.empty() && fDepartedSet.find(Toid) != fDepartedSet.end();
}

void TUrbanPathData::MergeFirstPass(TUrbanFileFeatures& File, const std::string& FileName) {
    for (std::string& toid : File.Departed) {
        CheckStop();
        fDepartedSet.insert(toid);
        fDepartedList.push_back(std::move(toid));
    }
    MergePathLinks(File, FileName);
    MergePathLinkInformation(File);
    MergeConnectingNodes(File, FileName);
    MergePathNodes(File, FileName);
}

void TUrbanPathData::MergePathLinks(TUrbanFileFeatures& File, const std::string& FileName) {
    fPathLinkDataList.Reserve(static_cast<size_t>(fPathLinkDataList.Count()) + File.PathLinks.size());
    for (TUrbanFileFeatures::TPathLink& read : File.PathLinks) {
        CheckStop();
        TPathLinkInformationData& link = read.Link;
        const std::string& toid = link.PathLinkID;
        if (IsDeparted(toid)) {
            Trace("Departed Path Link " + toid);
            continue;
        }
        if (fPathLinkDataList.Contains(toid)) continue;  // taken from an earlier file
        if (!read.HasTerm) Trace("Path Link DescriptiveTerm missing " + toid);
        if (!read.HasCoords) {
            Trace("Path Link Coordinates missing " + toid);
        } else {
            CheckCoordinates(FileName, link.Coords, toid);
        }
        // Kept also without term or coordinates.
        fPathLinkDataList.Add(std::move(link));
    }
    std::vector<TUrbanFileFeatures::TPathLink>().swap(File.PathLinks);
}

void TUrbanPathData::MergePathLinkInformation(TUrbanFileFeatures& File) {
    for (TUrbanFileFeatures::TPathLinkInformation& info : File.PathLinkInformation) {
        CheckStop();
        if (IsDeparted(info.Toid)) {
            Trace("Departed Path Info Link " + info.Toid);
            continue;
        }
        if (!info.HasReference) {
            Trace("Path Info Link has missing reference " + info.Toid);
            continue;
        }
        TPathLinkInformationData* link = fPathLinkDataList.Find(info.Reference);
        if (!link) {
            Trace("Path Info Link - could not find path link " + info.Toid);
            continue;
        }
        if (info.HasClassification) link->Classification = std::move(info.Classification);
    }
}

void TUrbanPathData::MergeConnectingNodes(TUrbanFileFeatures& File, const std::string& FileName) {
    fConnectingNodes.Reserve(static_cast<size_t>(fConnectingNodes.Count()) + File.ConnectingNodes.size());
    for (TUrbanFileFeatures::TConnectingNode& read : File.ConnectingNodes) {
        CheckStop();
        const std::string& toid = read.Node.ConnectingNodeID;
        if (IsDeparted(toid)) {
            Trace("Departed Connecting Node " + toid);
            continue;
        }
        if (!read.HasReference) {
            Trace("Connecting Node Ref to ITN node missing " + toid);
            continue;
        }
        if (!read.HasCoords) {
            Trace("Connecting Node missing coords node " + toid);
            continue;
        }
        CheckCoordinates(FileName, read.Node.Coords, toid);
        fConnectingNodes.Add(std::move(read.Node));
    }
}

void TUrbanPathData::MergePathNodes(TUrbanFileFeatures& File, const std::string& FileName) {
    fPathNodeDataList.Reserve(static_cast<size_t>(fPathNodeDataList.Count()) + File.PathNodes.size());
    for (TUrbanFileFeatures::TPathNode& read : File.PathNodes) {
        CheckStop();
        const std::string& toid = read.Node.PathNodeId;
        if (IsDeparted(toid)) {
            Trace("Departed Path node " + toid);
            continue;
        }
        if (!read.HasCoords) {
            Trace("Path node - coordinates node missing " + toid);
            continue;
        }
        CheckCoordinates(FileName, read.Node.Coords, toid);
        fPathNodeDataList.Add(std::move(read.Node));
    }
}

void TUrbanPathData::MergeConnectingLinks(const std::vector<TUrbanFileFeatures::TConnectingLink>& Links) {
    for (const TUrbanFileFeatures::TConnectingLink& read : Links) {
        CheckStop();
        const std::string& toid = read.Toid;
        if (IsDeparted(toid)) {
            Trace("Departed Connecting Link " + toid);
            continue;
        }
        TConnectingLinkInformationData link;
        link.ConnectingLinkID = toid;
        bool thrownAway = false;
        for (const TUrbanFileFeatures::TConnectingLink::TEnd& end : read.Ends) {
            const std::string* xy = nullptr;
            if (const TPathNodeInformation* pathNode = fPathNodeDataList.Find(end.Node)) {
                xy = &pathNode->Coords;
            } else if (const TConnectingNodeInformation* connectingNode = fConnectingNodes.Find(end.Node)) {
                xy = &connectingNode->Coords;
            }
            if (!xy) {
                Trace("Connecting Link " + toid + " thrown away - end " + end.Node + " not found ");
                thrownAway = true;
                break;
            }
            if (end.Orientation == '-') {
                link.StartNodeGradeSeparation = end.GradeSeparation;
                link.StartPoint = *xy;
            } else if (end.Orientation == '+') {
                link.EndNodeGradeSeparation = end.GradeSeparation;
                link.Endpoint = *xy;
            }
        }
        // A link read before under the same TOID stays.
        if (!thrownAway) fConnectingLinkDataList.Add(std::move(link));
    }
}

}  // namespace itn
