// Phase 2: what roads, road route information and road link information say about road
// links. A pass for a later file fills tables of its own on another thread; merging them in
// file order gives what reading the files in turn gives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "roadjob/member_survey.h"
#include "roadjob/road_pass.h"
#include "roadjob/road_records.h"
#include "roadjob/road_rules.h"
#include "roadjob/string_lists.h"
#include "roadjob/turn_file.h"
#include "roadjob/vehicle_encoding.h"

namespace itn {

struct TPhase2Tables {
    std::unique_ptr<TStringList<int32_t>> OnewayList;  // road link TOID -> 1 or 2
    TPlainList RoadNameList;
    TPlainList RoadNumberList;
    std::unique_ptr<TStringList<TRoad>> RoadList;      // road link TOID -> names, number, flags
    std::unique_ptr<TStringList<int32_t>> HeightList;  // road link TOID -> lowest height
    std::vector<TRoadLinkInformationData> RoadLinkDataList;
    TTurnRestrictions Turns;
    std::unique_ptr<TStringList<int32_t>> TurnLinkSet;  // only with turn restrictions and urban paths

    void Create(bool WithTurnLinkSet);
    // Empties the tables, keeping the memory of the keyed ones.
    void Clear();
    // Takes in the tables of a file read after everything these tables hold.
    void Merge(TPhase2Tables&& Later);
};

// What phase 2 reads from phase 1 and the options.
struct TPhase2Inputs {
    const TStringList<int32_t>* VersionList = nullptr;
    const TStringList<int32_t>* SeveralVersions = nullptr;
    const TStringList<int32_t>* DepartedFeatures = nullptr;
    const TVehicleVocabulary* VehicleUseList = nullptr;
    const TVehicleVocabulary* VehicleTypeList = nullptr;
    bool TurnRestrictions = false;
    int32_t MaxHeightUnit = 1;
    // Per road file: what this pass may leave out; none: every file is read whole.
    const std::vector<TFileLeaveOut>* LeaveOut = nullptr;
};

class TPhase2Pass : public TRoadPass {
public:
    // With TurnLinkSet the links of turn restrictions are collected too.
    TPhase2Pass(const TPhase2Inputs& Inputs, bool WithTurnLinkSet);

    void StartFile(int32_t FileIndex) override;
    void EndFile() override { MergeRoads(); }
    void EndFiles() override { SpareTables.reset(); }
    void NodeNew(TXmlNode& Node) override;
    void NodeLoaded(TXmlNode& Node) override;
    std::unique_ptr<TRoadPass> ForLaterFile() override;
    TTextRanges LeaveOut(int32_t FileIndex) const override;
    void MergeLater(TRoadPass& Later) override;

    const TPhase2Tables& Tables() const { return T; }
    TPhase2Tables& Tables() { return T; }

private:
    void ResetMember(const TXmlNode& Node);
    void StoreTurnRestriction();
    // Merges the links of the roads read since the last call into RoadList, in reading order.
    void MergeRoads();
    void ClearVehicleQualifiers();
    void AddVehicleUse(std::string_view Name, std::string_view ExceptFor);
    void AddVehicleType(std::string_view Name, std::string_view ExceptFor);

    const TPhase2Inputs& In;
    TPhase2Tables T;
    // The tables of a later file's pass, emptied after their merge, for the next later file:
    // their memory is in place already, and they need not grow again.
    std::unique_ptr<TPhase2Tables> SpareTables;

    TCurrentFeature Feature;
    int32_t LastDepth = 0;
    uint32_t SkipContent = 0;  // the elements below features passed over in this file
    bool InsideRoadLinkInformationTag = false;
    TIntegerArray CurrentVehicleUseElements, CurrentVehicleUseValues;
    TIntegerArray CurrentVehicleTypeElements, CurrentVehicleTypeValues;
    std::vector<std::string> NoTurnLinks, MandatoryTurnLinks;
    // Links of the member being read with their road, merged at the member's end so that their
    // table slots can be loaded meanwhile.
    std::vector<std::pair<std::string, TRoad>> PendingRoads;

    // Working values of one member element.
    bool InRoadMember = false;
    bool InRoadInfoMember = false;
    std::string InstructionText;
    int32_t CurRoadNameId = -1;
    int32_t CurRoadNumberId = -1;
    bool CurTrunk = false;
    bool CurPrimary = false;
    int32_t HeightFeet = 0;
    int32_t HeightInches = 0;
    double HeightMetres = 0;
};

}  // namespace itn
