// Reading of the urban paths files: each file streamed once, then merged into the lists in the
// order of the two passes, one kind of feature per Merge... step.
#include "urban/urban_path_data.h"

#include <filesystem>
#include <future>

#include "gis/gis_functions.h"
#include "input/xml_input.h"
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

void TUrbanPathData::CheckCoordinates(const std::string& FileName, const TBadCoordinate* Bad, const std::string& Toid) {
    if (!Bad) return;
    const std::string text = CoordinateProblemText(TCoordinateProblem{Bad->Fault, Bad->Text}, Toid);
    throw EXML(EscapeControlCharacters(text) + " (" +
               EscapeControlCharacters(xml::PlaceInFile(FileName, Bad->Position)) + ")");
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
    std::vector<TFeatureList<TUrbanFileFeatures::TConnectingLink>> connectingLinks(afiles.size());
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
        connectingLinks[i] = {};
        if (features[i] == 0 && OnWarning) OnWarning(*this, "No ITN urban path features found in " + afiles[i]);
    }
}

bool TUrbanPathData::IsDeparted(std::string_view Toid, uint64_t Hash) const {
    return !fDepartedHashes.empty() && fDepartedHashes.count(Hash) && fDepartedSet.count(Toid);
}

void TUrbanPathData::MergeFirstPass(TUrbanFileFeatures& File, const std::string& FileName) {
    File.Departed.ForEach([this](std::string& Toid) {
        CheckStop();
        fDepartedHashes.insert(TCaseInsensitiveHash()(Toid));
        fDepartedSet.insert(Toid);
        fDepartedList.push_back(std::move(Toid));
    });
    MergePathLinks(File, FileName);
    MergePathLinkInformation(File);
    MergeConnectingNodes(File, FileName);
    MergePathNodes(File, FileName);
}

void TUrbanPathData::MergePathLinks(TUrbanFileFeatures& File, const std::string& FileName) {
    fPathLinkDataList.Reserve(static_cast<size_t>(fPathLinkDataList.Count()) + File.PathLinks.size());
    File.PathLinks.ForEach([&](TUrbanFileFeatures::TPathLink& Read) {
        CheckStop();
        const std::string& toid = Read.Link.PathLinkID;
        if (IsDeparted(toid, Read.Hash)) {
            Trace("Departed Path Link " + toid);
            return;
        }
        // Kept also without term or coordinates; a link read before under this TOID stays.
        const TPathLinkInformationData* link = fPathLinkDataList.Add(std::move(Read.Link), Read.Hash);
        if (!link) return;
        if (!Read.HasTerm) Trace("Path Link DescriptiveTerm missing " + link->PathLinkID);
        if (!Read.HasCoords) Trace("Path Link Coordinates missing " + link->PathLinkID);
        CheckCoordinates(FileName, Read.BadCoordinate.get(), link->PathLinkID);
    });
    File.PathLinks = {};
}

void TUrbanPathData::MergePathLinkInformation(TUrbanFileFeatures& File) {
    File.PathLinkInformation.ForEach([this](TUrbanFileFeatures::TPathLinkInformation& Info) {
        CheckStop();
        if (IsDeparted(Info.Toid, Info.Hash)) {
            Trace("Departed Path Info Link " + Info.Toid);
            return;
        }
        if (!Info.HasReference) {
            Trace("Path Info Link has missing reference " + Info.Toid);
            return;
        }
        TPathLinkInformationData* link = fPathLinkDataList.Find(Info.Reference, Info.ReferenceHash);
        if (!link) {
            Trace("Path Info Link - could not find path link " + Info.Toid);
            return;
        }
        if (Info.HasClassification) link->Classification = std::move(Info.Classification);
    });
}

void TUrbanPathData::MergeConnectingNodes(TUrbanFileFeatures& File, const std::string& FileName) {
    fConnectingNodes.Reserve(static_cast<size_t>(fConnectingNodes.Count()) + File.ConnectingNodes.size());
    File.ConnectingNodes.ForEach([&](TUrbanFileFeatures::TConnectingNode& Read) {
        CheckStop();
        const std::string& toid = Read.Node.ConnectingNodeID;
        if (IsDeparted(toid, Read.Hash)) {
            Trace("Departed Connecting Node " + toid);
            return;
        }
        if (!Read.HasReference) {
            Trace("Connecting Node Ref to ITN node missing " + toid);
            return;
        }
        if (!Read.HasCoords) {
            Trace("Connecting Node missing coords node " + toid);
            return;
        }
        CheckCoordinates(FileName, Read.BadCoordinate.get(), toid);
        fConnectingNodes.Add(std::move(Read.Node), Read.Hash);
    });
}

void TUrbanPathData::MergePathNodes(TUrbanFileFeatures& File, const std::string& FileName) {
    fPathNodeDataList.Reserve(static_cast<size_t>(fPathNodeDataList.Count()) + File.PathNodes.size());
    File.PathNodes.ForEach([&](TUrbanFileFeatures::TPathNode& Read) {
        CheckStop();
        const std::string& toid = Read.Node.PathNodeId;
        if (IsDeparted(toid, Read.Hash)) {
            Trace("Departed Path node " + toid);
            return;
        }
        if (!Read.HasCoords) {
            Trace("Path node - coordinates node missing " + toid);
            return;
        }
        CheckCoordinates(FileName, Read.BadCoordinate.get(), toid);
        fPathNodeDataList.Add(std::move(Read.Node), Read.Hash);
    });
}

void TUrbanPathData::MergeConnectingLinks(TFeatureList<TUrbanFileFeatures::TConnectingLink>& Links) {
    Links.ForEach([this](TUrbanFileFeatures::TConnectingLink& Read) {
        CheckStop();
        const std::string& toid = Read.Toid;
        if (IsDeparted(toid, Read.Hash)) {
            Trace("Departed Connecting Link " + toid);
            return;
        }
        TConnectingLinkInformationData link;
        link.ConnectingLinkID = toid;
        bool thrownAway = false;
        for (const TUrbanFileFeatures::TConnectingLink::TEnd& end : Read.Ends) {
            const std::string* xy = nullptr;
            if (const TPathNodeInformation* pathNode = fPathNodeDataList.Find(end.Node, end.NodeHash)) {
                xy = &pathNode->Coords;
            } else if (const TConnectingNodeInformation* connectingNode =
                           fConnectingNodes.Find(end.Node, end.NodeHash)) {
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
        if (!thrownAway) fConnectingLinkDataList.Add(std::move(link), Read.Hash);
    });
}

}  // namespace itn
