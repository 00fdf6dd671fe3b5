// The writer alone: N features of the network table's 35 columns, five vertices each, through
// one output format; prints the processor time per feature.
//
//   write_features mif|shp|gml2|tab N [TAB module] [output folder, default $TMPDIR or /tmp]
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "gis/gis_writer.h"
#include "gis/tab_libraries.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: write_features mif|shp|gml2|tab N [TAB module] [output folder]\n");
        return 2;
    }
    const std::string format = argv[1];
    const int n = std::atoi(argv[2]);
    const itn::TGISFormat formats[] = {itn::gfMIF, itn::gfSHP, itn::gfGML2, itn::gfMITAB};
    const char* names[] = {"mif", "shp", "gml2", "tab"};
    int chosen = -1;
    for (int i = 0; i < 4; ++i)
        if (format == names[i]) chosen = i;
    if (chosen < 0) return 2;
    if (formats[chosen] == itn::gfMITAB && (argc < 4 || itn::LoadMitabFrom(argv[3]) != 0)) {
        std::fprintf(stderr, "the TAB module cannot be loaded: %s\n", itn::MitabLoadError().c_str());
        return 1;
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = argc > 4 ? argv[4] : (tmp && *tmp ? tmp : "/tmp");

    auto w = itn::TGISWrite::GetGISObject(formats[chosen]);
    w->FileName = folder + "/write_features";
    w->CoordSys =
        "CoordSys Earth Projection 8, 79, \"m\", -2, 49, 0.9996012717, 400000, -100000 Bounds (-7845061.1011, "
        "-15524202.1641) (8645061.1011, 4470074.53373)";
    w->StartHeader(35, itn::otPline);
    w->AddField("ID", itn::gfInteger, 0, 0);
    w->AddField("TOID", itn::gfChar, 19, 0);
    w->AddField("ZlevelFrom", itn::gfSmallInt, 0, 0);
    w->AddField("ZlevelTo", itn::gfSmallInt, 0, 0);
    w->AddField("descriptiveTerm", itn::gfChar, 40, 0);
    w->AddField("natureOfRoad", itn::gfChar, 40, 0);
    w->AddField("Version", itn::gfSmallInt, 0, 0);
    w->AddField("RoadName", itn::gfChar, 30, 0);
    w->AddField("DftNumber", itn::gfChar, 6, 0);
    w->AddField("Trunk", itn::gfLogical, 0, 0);
    w->AddField("Primary", itn::gfLogical, 0, 0);
    for (const char* name : {"Oneway", "maxHeight", "Attribute4", "AvoidPattern"}) w->AddField(name, itn::gfSmallInt, 0, 0);
    for (int i = 1; i <= 20; ++i) w->AddField((i <= 10 ? "VU" : "VT") + std::to_string((i - 1) % 10 + 1), itn::gfDecimal, 1, 0);
    itn::TFloatPointArrayEx section;
    section.Pnt.resize(5);
    section.Count = 5;
    const std::clock_t start = std::clock();
    for (int i = 0; i < n; ++i) {
        const std::string attrib = std::to_string(i) + ",\"osgb40000000" + std::to_string(10000000 + i) +
                                   "\",0,0,\"A Road\",\"Single Carriageway\",3,\"HIGH STREET\",A123,False,False,0,0,1,0,"
                                   "0,0,1,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,0,0";
        for (int k = 0; k < 5; ++k) section.Pnt[k] = {530000.0 + i % 1000 + k * 3.5, 180000.0 + (i / 1000) % 1000 + k * 2.25};
        w->AddObject(1, false, attrib);
        w->AddSection(1, section);
    }
    w->Close();
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    std::printf("%s: %d features, %.2f s processor time, %.2f us per feature\n", format.c_str(), n, seconds,
                1e6 * seconds / n);
    return 0;
}
