// Phase 1: the highest version of every feature, the departed features and the vehicle
// vocabularies. A pass for a later file fills tables of its own on another thread; merging
// them in file order gives what reading the files in turn gives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "roadjob/member_survey.h"
#include "roadjob/road_names.h"
#include "roadjob/road_pass.h"
#include "roadjob/string_lists.h"
#include "roadjob/vehicle_encoding.h"

namespace itn {

struct TPhase1Tables {
    std::unique_ptr<TStringList<int32_t>> VersionList;       // TOID -> highest version
    std::unique_ptr<TStringList<int32_t>> SeveralVersions;   // TOIDs met in more than one version
    std::unique_ptr<TStringList<int32_t>> DepartedFeatures;  // TOIDs
    std::unique_ptr<TStringList<int32_t>> VehicleUseNames;   // names in the form met first
    std::unique_ptr<TStringList<int32_t>> VehicleTypeNames;
    // Features met in one version that phase 3 still looks up: road links that end without a
    // version of their own, ferry links. KeepAllVersions: a link ended before any fid of its
    // file, so which feature phase 3 looks up is not known here.
    std::unique_ptr<TStringList<int32_t>> VersionLookups;
    bool KeepAllVersions = false;

    void Create();
    // Empties the tables, keeping their memory.
    void Clear();
    // Takes in the tables of a file read after everything these tables hold.
    void Merge(const TPhase1Tables& Later);
};

class TPhase1Pass : public TRoadPass {
public:
    // ExpectedFeatures: room reserved in the version table.
    explicit TPhase1Pass(size_t ExpectedFeatures = 0);

    void StartFile(int32_t FileIndex) override;
    void NodeNew(TXmlNode& Node) override;
    void NodeLoaded(TXmlNode& Node) override;
    void EndFile() override;
    void EndFiles() override { FSpareTables.reset(); }
    bool FileHeldRoadFeatures() const override { return FRoadFeatures != 0; }
    // Road link elements (with a fid) in all files so far: room for phase 3's table of links.
    int64_t RoadLinks() const { return FRoadLinks; }
    std::unique_ptr<TRoadPass> ForLaterFile() override;
    void MergeLater(TRoadPass& Later) override;

    // After the last file: the vehicle vocabularies from the names met; the names are freed,
    // and the version table keeps only what phases 2 and 3 look up in it.
    void Finish();

    const TStringList<int32_t>& Versions() const { return *FTables.VersionList; }
    const TStringList<int32_t>& SeveralVersions() const { return *FTables.SeveralVersions; }
    const TStringList<int32_t>& DepartedFeatures() const { return *FTables.DepartedFeatures; }
    const TVehicleVocabulary& VehicleUses() const { return FVehicleUses; }
    const TVehicleVocabulary& VehicleTypes() const { return FVehicleTypes; }
    // Per road file, in file order: what phases 2 and 3 may leave out of it.
    const std::vector<TFileLeaveOut>& LeaveOut() const { return FLeaveOut; }

private:
    TPhase1Tables FTables;
    // The tables of a later file's pass, emptied after their merge, for the next later file:
    // their memory is in place already.
    std::unique_ptr<TPhase1Tables> FSpareTables;
    TVehicleVocabulary FVehicleUses, FVehicleTypes;
    std::string FCurrentFid;
    // The version just read, entered at the start of the next feature (or the file's end),
    // when its table slot has had time to arrive in the cache.
    void EnterVersion();
    std::string FVersionFid;
    int32_t FVersion = 0;
    bool FVersionPending = false;
    // An osgb:version was read since the last fid, as phase 3 sees it at a link's end; and a
    // fid was met in the file being read.
    bool FVersionSinceFid = false;
    bool FFidInFile = false;
    // Road network features (links, nodes, roads, their information, ferries) of the file:
    // none means it is no ITN roads file.
    int64_t FRoadFeatures = 0;
    int64_t FRoadLinks = 0;
    TMemberSurvey FSurvey;
    road_names::TOpenKinds FKinds;
    std::vector<TFileLeaveOut> FLeaveOut;
};

}  // namespace itn
