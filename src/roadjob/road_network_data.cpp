#include "roadjob/road_network_data.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "input/gz_input.h"
#include "input/native_xml.h"
#include "input/xml_errors.h"
#include "input/xml_input.h"
#include "io/errors.h"
#include "io/streams.h"
#include "roadjob/async_feature_writer.h"
#include "roadjob/file_prefetch.h"
#include "roadjob/line_location.h"
#include "roadjob/phase1_collect.h"
#include "roadjob/phase2_link_info.h"
#include "roadjob/phase3_output.h"
#include "roadjob/routing_tables.h"
#include "roadjob/turn_file.h"
#include "roadjob/vehicle_encoding.h"
#include "urban/urban_links.h"

namespace itn {

const char* const kBritishNationalGridCoordSys =
    "CoordSys Earth Projection 8, 79, \"m\", -2, 49, 0.9996012717, 400000, -100000 Bounds "
    "(-7845061.1011, -15524202.1641) (8645061.1011, 4470074.53373)";

const char* const kBritishNationalGridPRJ =
    "PROJCS[\"British_National_Grid\",GEOGCS[\"GCS_OSGB_1936\",DATUM[\"D_OSGB_1936\",SPHEROID[\"Airy_1830\","
    "6377563.396,299.3249646]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
    "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",400000.0],"
    "PARAMETER[\"False_Northing\",-100000.0],PARAMETER[\"Central_Meridian\",-2.0],"
    "PARAMETER[\"Scale_Factor\",0.999601272],PARAMETER[\"Latitude_Of_Origin\",49.0],UNIT[\"Meter\",1.0]]";

TRoadNetworkData::TRoadNetworkData() = default;
TRoadNetworkData::~TRoadNetworkData() = default;

void TRoadNetworkData::AddMessage(const std::string& Line) {
    if (FEvents.AddMessage) FEvents.AddMessage(EscapeControlCharacters(Line));
}

void TRoadNetworkData::ReadConnectingNodes() {
    ConnectingNodePoints.clear();
    ConnectingNodeIndex = TConnectingNodeIndex();
    TUrbanLinks* urban = FOptions.UrbanPathData;
    const int32_t n = urban ? urban->ConnectingNodeCount() : 0;
    ConnectingNodePoints.reserve(n);
    for (int32_t i = 0; i < n; ++i) {
        const TConnectingNodeInformation& node = urban->ConnectingNode(i);
        ConnectingNodePoints.push_back(ParseCoordPair(node.Coords));
        ConnectingNodeIndex.Add(node.RefToItn, i);
    }
    ConnectingNodeIndex.Sort();
}

void TRoadNetworkData::ConvertRoads(const TRoadJobOptions& Options, const TRoadJobEvents& Events) {
    FOptions = Options;
    FEvents = Events;
    FSummary = TRunSummary();
    InputIdentities.Clear();
    ReadConnectingNodes();

    // Phase 1: versions, departed features, vehicle vocabularies.
    if (FEvents.ShowPhase) FEvents.ShowPhase("Phase 1 / 3");
    auto phase1 = std::make_unique<TPhase1Pass>(ExpectedFeatures());
    RunPhase(*phase1);
    phase1->Finish();

    // Phase 2: what other features say about road links.
    if (FEvents.ShowPhase) FEvents.ShowPhase("Phase 2 / 3");
    const std::vector<TFileLeaveOut>* leaveOut = FOptions.ReadWholeFiles ? nullptr : &phase1->LeaveOut();
    const TPhase2Inputs inputs{&phase1->Versions(),      &phase1->SeveralVersions(), &phase1->DepartedFeatures(),
                               &phase1->VehicleUses(),   &phase1->VehicleTypes(),    FOptions.TurnRestrictions,
                               FOptions.MaxHeightUnit,   leaveOut};
    auto phase2 = std::make_unique<TPhase2Pass>(inputs, FOptions.TurnRestrictions && FOptions.UrbanPathsPresent);
    // Most road links belong to a road: room for all of them, so that the table is not rebuilt
    // as it grows.
    phase2->Tables().RoadList->Reserve(static_cast<size_t>(phase1->RoadLinks()));
    RunPhase(*phase2);

    SaveVehicleVocabulary(phase1->VehicleUses(), FOptions.OutputFolder + "VehicleUse.txt", FOptions.Codepage);
    SaveVehicleVocabulary(phase1->VehicleTypes(), FOptions.OutputFolder + "VehicleType.txt", FOptions.Codepage);

    // The writer and the table, then the urban links as the first records.
    if (FEvents.ShowPhase) FEvents.ShowPhase("Phase 3 / 3");
    auto phase3 = std::make_unique<TPhase3Pass>(
        TPhase3Inputs{&FOptions, phase1.get(), &phase2->Tables(), &ConnectingNodePoints, &ConnectingNodeIndex,
                      leaveOut, [this](const std::string& Line) { AddMessage(Line); }});
    std::unique_ptr<TGISWrite> writer = OpenWriter();
    phase3->DefineNetworkTable(*writer);

    // Phase 3: the urban links first, then the road links, then the ferry links; the writing
    // thread formats the urban links while the road files are read.
    {
        TAsyncFeatureWriter output(*writer);
        const int32_t recordsBefore =
            FOptions.UrbanPathData ? phase3->WriteUrbanLinks(output, *FOptions.UrbanPathData) : 0;
        phase3->Start(output, recordsBefore);
        RunPhase(*phase3);
        phase3->WriteFerryLinks();
        output.Finish();
    }
    FSummary.Links = phase3->Counts();
    if (FEvents.HidePhase) FEvents.HidePhase();
    // A GeoPackage holds the turn restrictions as router rows and the vehicle vocabularies too.
    if (auto* gpkg = dynamic_cast<TGISWriteGPKG*>(writer.get())) {
        const int64_t leftOut =
            WriteRoutingTables(*gpkg, phase1->VehicleUses(), phase1->VehicleTypes(),
                               FOptions.TurnRestrictions ? &phase2->Tables().Turns : nullptr, phase3->LinkIds());
        if (leftOut > 0 && FEvents.Warning) {
            FEvents.Warning(std::to_string(leftOut) +
                            " turn restrictions are not in turn_restrictions of ITN_network.gpkg: they name a link "
                            "that the network does not hold, links that do not meet, or a single link");
        }
    }
    writer->Close();
    if (!writer->DroppedCharactersIn().empty() && FEvents.Warning) {
        FEvents.Warning(EscapeControlCharacters(
            "characters that XML does not allow were left out of the output, first in feature " +
            writer->DroppedCharactersIn()));
    }
    writer.reset();

    if (FOptions.TurnRestrictions) {
        // Only the turns and the end points of their links are still needed.
        TTurnRestrictions turns = std::move(phase2->Tables().Turns);
        FSummary.TurnFile = true;
        FSummary.NoTurns = static_cast<int64_t>(turns.NoTurnFromList.size());
        FSummary.NoTurnSequences = static_cast<int64_t>(turns.NoTurnSequenceList.size());
        FSummary.MandatoryTurns = static_cast<int64_t>(turns.MandatoryTurnFromList.size());
        std::unique_ptr<TStringList<TTurnCoord>> turnCoords = phase3->TakeTurnCoords();
        phase3.reset();
        phase2.reset();
        phase1.reset();
        WriteTurnFile(FOptions.OutputFolder + "turn.txt", FOptions.Codepage, turns, FOptions.UrbanPathsPresent,
                      turnCoords.get());
    }
}

std::unique_ptr<TGISWrite> TRoadNetworkData::OpenWriter() const {
    std::unique_ptr<TGISWrite> writer = TGISWrite::GetGISObject(FormatInfo(FOptions.OutputFormat).Writer);
    writer->SetCodepage(FOptions.Codepage);
    writer->FileName = FOptions.OutputFolder + "ITN_network";
    if (FOptions.OutputTransform) {
        // The writer's default CoordSys and PRJ texts are those of WGS 84, the only target used.
        writer->Transform = FOptions.OutputTransform;
        writer->epsg = FOptions.OutputTransform->TargetEpsg();
    } else {
        writer->epsg = 27700;
        writer->CoordSys = kBritishNationalGridCoordSys;
        writer->PRJ = kBritishNationalGridPRJ;
    }
    return writer;
}

size_t TRoadNetworkData::ExpectedFeatures() const {
    // ITN road files hold roughly one feature per 800 to 1,000 bytes; gzip shrinks them more
    // than ten times. Only a first reservation: the tables grow as needed, but growing the
    // version table of a national run costs a second copy of it for a while.
    uint64_t bytes = 0;
    for (const std::string& file : FOptions.RoadFiles) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(file, ec);
        if (!ec) bytes += IsGzFileName(file) ? size * 10 : size;
    }
    return static_cast<size_t>(std::min<uint64_t>(bytes / 768, 16'000'000));
}

namespace {

// A pass as the handler of a reader; a stop asked for is raised at the end of every node.
class TPassEvents final : public TXmlNodeHandler {
public:
    TPassEvents(TNativeXml& Reader, TRoadPass& Pass, const std::atomic<bool>* Stop) : FPass(Pass), FStop(Stop) {
        Reader.EncodingString = "UTF-8";
        Reader.NodeHandler = this;
        // Declarations there would change what the file says; the reader does not apply them.
        Reader.RefuseInternalSubset = true;
    }
    void NodeNew(TXmlNode& Node) override { FPass.NodeNew(Node); }
    void NodeLoaded(TXmlNode& Node) override {
        if (FStop && FStop->load(std::memory_order_relaxed)) throw EStopped();
        FPass.NodeLoaded(Node);
    }

private:
    TRoadPass& FPass;
    const std::atomic<bool>* FStop;
};

}  // namespace

void TRoadNetworkData::RunPhase(TRoadPass& Pass) {
    TNativeXml reader;
    TPassEvents events(reader, Pass, FOptions.Stop);
    if (FEvents.XmlProgress) reader.OnProgress = FEvents.XmlProgress;
    ReadRoadFiles(Pass, reader);
}

void TRoadNetworkData::ReadRoadFiles(TRoadPass& Pass, TNativeXml& Reader) {
    // Last, once the second thread has ended, also after an error.
    struct TEndFiles {
        TRoadPass& Pass;
        ~TEndFiles() { Pass.EndFiles(); }
    } endFiles{Pass};
    const int32_t n = static_cast<int32_t>(FOptions.RoadFiles.size());
    // Every pass reads the next file on a second thread, into tables of its own (phase 3: a
    // log of what it would write), while this one is read here; they are merged in file order,
    // which gives the same result as reading the files in turn. An error of that file is
    // raised at its turn.
    std::unique_ptr<TRoadPass> later;
    // Where the second thread has got to in its file; reported here when that file's turn comes.
    std::atomic<int32_t> laterProgress{0};
    TFilePrefetch prefetch;  // after the pass its thread fills, so that it ends before it
    auto readAhead = [&](int32_t Index) {
        later = FOptions.ReadAhead ? Pass.ForLaterFile() : nullptr;
        if (!later) return;
        laterProgress = 0;
        auto progress = [&laterProgress](int32_t Position) { laterProgress.store(Position, std::memory_order_relaxed); };
        prefetch.Start(Index, [this, next = FOptions.RoadFiles[Index], Index, progress, pass = later.get()] {
            pass->StartFile(Index);
            ReadWith(next, Index, *pass, progress);
            pass->EndFile();
        });
    };
    for (int32_t i = 0; i < n; ++i) {
        if (FEvents.SelectRoadFile) FEvents.SelectRoadFile(i);
        AddMessage(std::to_string(i + 1) + " / " + std::to_string(n));
        const std::string& file = FOptions.RoadFiles[i];
        if (prefetch.Holds(i)) {
            if (FEvents.PrepareProgress) FEvents.PrepareProgress(file);
            auto report = [&] {
                if (FEvents.XmlProgress) FEvents.XmlProgress(Reader, laterProgress.load(std::memory_order_relaxed));
            };
            report();
            try {
                prefetch.Wait([&] {
                    report();
                    if (FEvents.KeepResponsive) FEvents.KeepResponsive();
                });
            } catch (const EStopped&) {
                throw;
            } catch (...) {
                // What the file gave before its error comes first, as when it is read in turn
                // (phase 3's messages).
                Pass.MergeLater(*later);
                throw;
            }
            report();
            const std::unique_ptr<TRoadPass> done = std::move(later);
            // The file after the next one is read ahead from now on, while this one is merged
            // (phase 3 hands its records to the writing thread then, which takes a while).
            if (i + 2 < n) readAhead(i + 2);
            if (!done->FileHeldRoadFeatures()) WarnNoRoadFeatures(file);
            Pass.MergeLater(*done);
            continue;
        }
        if (i + 1 < n && !prefetch.Holds(i + 1)) readAhead(i + 1);
        Pass.StartFile(i);
        Reader.SetLeaveOut(Pass.LeaveOut(i));
        ReadFile(Reader, file);
        Pass.EndFile();
        if (!Pass.FileHeldRoadFeatures()) WarnNoRoadFeatures(file);
    }
}

void TRoadNetworkData::WarnNoRoadFeatures(const std::string& FileName) {
    if (FEvents.Warning) FEvents.Warning("No ITN road features found in " + FileName);
}

void TRoadNetworkData::ReadWith(const std::string& FileName, int32_t FileIndex, TRoadPass& Pass,
                                const std::function<void(int32_t)>& Progress) {
    TNativeXml reader;
    TPassEvents events(reader, Pass, FOptions.Stop);
    reader.SetLeaveOut(Pass.LeaveOut(FileIndex));
    reader.OnProgress = [&Progress](TNativeXml&, int32_t Position) { Progress(Position); };
    LoadChecked(reader, FileName);
}

void TRoadNetworkData::LoadChecked(TNativeXml& Reader, const std::string& FileName) {
    Reader.OnFileOpened = [this, &FileName](int Handle) { InputIdentities.Check(FileName, Handle); };
    // The file's name, line and column after the reader's own text.
    auto place = [&](const char* Text) {
        return EscapeControlCharacters(Text) + " (" +
               EscapeControlCharacters(xml::PlaceInFile(FileName, Reader.ErrorPosition())) + ")";
    };
    try {
        Reader.LoadFromFile(FileName);
    } catch (const EXmlConvertError& e) {
        throw EXmlConvertError(place(e.what()));
    } catch (const EXmlParseError& e) {
        throw EXmlParseError(place(e.what()));
    } catch (const EVehicleRestrictionError& e) {
        throw EVehicleRestrictionError(place(e.what()));
    }
}

void TRoadNetworkData::ReadFile(TNativeXml& Reader, const std::string& FileName) {
    // A .gz file is inflated as it is read: nothing is written beside it.
    if (FEvents.PrepareProgress) FEvents.PrepareProgress(FileName);
    LoadChecked(Reader, FileName);
}

}  // namespace itn
