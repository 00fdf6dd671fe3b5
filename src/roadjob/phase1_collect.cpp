// Phase 1: the highest version of every feature, the departed features and the vehicle
// vocabularies. Nothing is skipped in this pass.
#include "roadjob/phase1_collect.h"

#include "input/native_xml.h"
#include "roadjob/feature_ids.h"
#include "roadjob/road_names.h"
#include "roadjob/road_rules.h"

namespace itn {

using namespace std::string_view_literals;

void TPhase1Tables::Create() {
    VersionList = NewHashedList<int32_t>();
    SeveralVersions = NewHashedList<int32_t>();
    DepartedFeatures = NewSortedList<int32_t>();
    VehicleUseNames = NewSortedList<int32_t>();
    VehicleTypeNames = NewSortedList<int32_t>();
    VersionLookups = NewHashedList<int32_t>();
    KeepAllVersions = false;
}

void TPhase1Tables::Clear() {
    for (TStringList<int32_t>* list :
         {VersionList.get(), SeveralVersions.get(), DepartedFeatures.get(), VehicleUseNames.get(), VehicleTypeNames.get(),
          VersionLookups.get()})
        list->ClearKeepingMemory();
    KeepAllVersions = false;
}

void TPhase1Tables::Merge(const TPhase1Tables& Later) {
    const TStringList<int32_t>& versions = *Later.VersionList;
    constexpr int32_t kAhead = 16;  // table slots loaded ahead of their use
    for (int32_t i = 0; i < versions.Count(); ++i) {
        if (i + kAhead < versions.Count()) VersionList->Prefetch(versions.Key(i + kAhead));
        KeepHighestVersion(*VersionList, versions.Key(i), versions.Value(i), SeveralVersions.get());
    }
    for (int32_t i = 0; i < Later.SeveralVersions->Count(); ++i) SeveralVersions->Add(Later.SeveralVersions->Key(i), 0);
    for (int32_t i = 0; i < Later.DepartedFeatures->Count(); ++i) DepartedFeatures->Add(Later.DepartedFeatures->Key(i), 0);
    for (int32_t i = 0; i < Later.VehicleUseNames->Count(); ++i) VehicleUseNames->Add(Later.VehicleUseNames->Key(i), 0);
    for (int32_t i = 0; i < Later.VehicleTypeNames->Count(); ++i)
        VehicleTypeNames->Add(Later.VehicleTypeNames->Key(i), 0);
    for (int32_t i = 0; i < Later.VersionLookups->Count(); ++i) VersionLookups->Add(Later.VersionLookups->Key(i), 0);
    KeepAllVersions = KeepAllVersions || Later.KeepAllVersions;
}

TPhase1Pass::TPhase1Pass(size_t ExpectedFeatures) {
    FTables.Create();
    if (ExpectedFeatures > 0) FTables.VersionList->Reserve(ExpectedFeatures);
}

std::unique_ptr<TRoadPass> TPhase1Pass::ForLaterFile() {
    auto later = std::make_unique<TPhase1Pass>();
    if (FSpareTables) {
        later->FTables = std::move(*FSpareTables);
        FSpareTables.reset();
    }
    return later;
}

void TPhase1Pass::MergeLater(TRoadPass& Later) {
    TPhase1Pass& later = static_cast<TPhase1Pass&>(Later);
    FTables.Merge(later.FTables);
    later.FTables.Clear();
    FSpareTables = std::make_unique<TPhase1Tables>(std::move(later.FTables));
    FRoadLinks += later.FRoadLinks;
    for (TFileLeaveOut& file : later.FLeaveOut) FLeaveOut.push_back(std::move(file));
}

void TPhase1Pass::StartFile(int32_t /*FileIndex*/) {
    FRoadFeatures = 0;
    FFidInFile = false;
    FSurvey.StartFile();
}

void TPhase1Pass::EndFile() {
    EnterVersion();
    FLeaveOut.push_back(FSurvey.EndFile());
}

void TPhase1Pass::EnterVersion() {
    if (!FVersionPending) return;
    KeepHighestVersion(*FTables.VersionList, FVersionFid, FVersion, FTables.SeveralVersions.get());
    FVersionPending = false;
}

void TPhase1Pass::Finish() {
    // Phases 2 and 3 look a version up only for features met in several versions (to tell
    // the current one), for a road link without a version of its own and for ferry links:
    // the rest of the table (nearly all of it) goes.
    if (!FTables.KeepAllVersions) {
        auto kept = NewHashedList<int32_t>();
        auto keep = [&](const TStringList<int32_t>& Toids) {
            for (int32_t i = 0; i < Toids.Count(); ++i) {
                if (const int32_t* version = FTables.VersionList->Find(Toids.Key(i))) kept->Add(Toids.Key(i), *version);
            }
        };
        keep(*FTables.SeveralVersions);
        keep(*FTables.VersionLookups);
        FTables.VersionList = std::move(kept);
    }
    FTables.VersionLookups.reset();
    FVehicleUses = TVehicleVocabulary(*FTables.VehicleUseNames);
    FVehicleTypes = TVehicleVocabulary(*FTables.VehicleTypeNames);
    FTables.VehicleUseNames.reset();
    FTables.VehicleTypeNames.reset();
}

void TPhase1Pass::NodeNew(TXmlNode& Node) {
    const bool hasFid = Node.HasAttribute("fid");
    const uint32_t kind = FKinds.Start(Node.Name(), Node.TreeDepth());
    FSurvey.NodeNew(Node, hasFid, kind);
    // Only these values are read; a coordinate text (the bulk of a file) only while the
    // survey looks at it.
    const bool readsValue =
        (kind & (road_names::kVersion | road_names::kUse | road_names::kType)) != 0 ||
        ((kind & road_names::kCoordinates) != 0 && FSurvey.ChecksCoordinateText());
    if (!readsValue) Node.IgnoreValue();
    if (hasFid) {
        FVersionSinceFid = false;
        FFidInFile = true;
        EnterVersion();
        AssignFidOf(Node, FCurrentFid);
        FTables.VersionList->Prefetch(FCurrentFid);
        if (kind & road_names::kRoadFeature) {
            ++FRoadFeatures;
            if (kind & road_names::kRoadLink) ++FRoadLinks;
        }
    }
    // A departed feature element carries the departed TOID in its own fid.
    if (kind & road_names::kDepartedFeature) FTables.DepartedFeatures->Add(FCurrentFid, 0);
}

void TPhase1Pass::NodeLoaded(TXmlNode& Node) {
    const int depth = Node.TreeDepth();
    const uint32_t kind = FKinds.At(depth);
    FSurvey.NodeLoaded(Node, kind);
    if (kind & road_names::kVersion) {
        const int32_t version = Node.ValueAsInteger();
        EnterVersion();
        FVersionFid = FCurrentFid;
        FVersion = version;
        FVersionPending = true;
        FVersionSinceFid = true;
    }
    if (kind & (road_names::kRoadLink | road_names::kFerryLink)) {
        // Phase 3 looks up the version of the feature current at the end of a road link
        // without a version read since its fid, and of every ferry link.
        if (!FFidInFile) {
            FTables.KeepAllVersions = true;
        } else if ((kind & road_names::kFerryLink) || !FVersionSinceFid) {
            FTables.VersionLookups->Add(FCurrentFid, 0);
        }
    }
    if (depth == 4 && (kind & road_names::kUse)) {
        FTables.VehicleUseNames->Add(Node.ValueAsString(), 0);
    } else if (depth == 4 && (kind & road_names::kType)) {
        FTables.VehicleTypeNames->Add(Node.ValueAsString(), 0);
    }
    // The reader releases every node after this event.
}

}  // namespace itn
