#include "tab_test_tables.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

#include "gis/gis_writer.h"

namespace itn::test {

namespace {

const char* const kBng =
    "CoordSys Earth Projection 8, 79, \"m\", -2, 49, 0.9996012717, 400000, -100000 Bounds (-7845061.1011, "
    "-15524202.1641) (8645061.1011, 4470074.53373)";
const char* const kLatLon = "CoordSys Earth Projection 1, 104";

TFloatPointArrayEx Section(std::vector<TFloatPoint> Points) {
    TFloatPointArrayEx s;
    s.Count = static_cast<int32_t>(Points.size());
    s.Pnt = std::move(Points);
    return s;
}

// A wandering line of Count vertices from (X, Y), steps up to Step.
TFloatPointArrayEx Walk(uint32_t& Seed, int Count, double X, double Y, double Step) {
    std::vector<TFloatPoint> p;
    p.reserve(static_cast<size_t>(Count));
    for (int i = 0; i < Count; ++i) {
        p.push_back({X, Y});
        Seed = Seed * 1103515245u + 12345u;
        X += Step * (static_cast<int>(Seed >> 16 & 0xFF) - 128) / 128.0;
        Seed = Seed * 1103515245u + 12345u;
        Y += Step * (static_cast<int>(Seed >> 16 & 0xFF) - 128) / 128.0;
    }
    return Section(std::move(p));
}

void Polyline(TGISWrite& W, const std::string& Attrib, std::vector<TFloatPointArrayEx> Parts) {
    W.AddObject(static_cast<int32_t>(Parts.size()), false, Attrib);
    for (auto& p : Parts) W.AddSection(1, p);
}

void Network(TGISWrite& W) {
    W.StartHeader(11, otPline);
    W.AddField("ID", gfInteger, 0, 0);
    W.AddField("TOID", gfChar, 19, 0);
    W.AddField("ZlevelFrom", gfSmallInt, 0, 0);
    W.AddField("descriptiveTerm", gfChar, 40, 0);
    W.AddField("Version", gfSmallInt, 0, 0);
    W.AddField("RoadName", gfChar, 30, 0);
    W.AddField("Trunk", gfLogical, 0, 0);
    W.AddField("Oneway", gfSmallInt, 0, 0);
    W.AddField("VU1", gfDecimal, 1, 0);
    W.AddField("VU2", gfDecimal, 1, 0);
    W.AddField("VU3", gfDecimal, 1, 0);
    Polyline(W, "1,\"osgb4000000023124567\",0,\"A Road\",3,\"Caf\xC3\xA9 Stra\xC3\x9F" "e\",True,1,1,0,2",
             {Section({{530000, 180000}, {530010.5, 180005.25}, {530020, 180000}})});
    Polyline(W, "2,\"osgb4000000023124568_1\",-1,\"Local Street\",12,\"High St, North\",False,-1,0,9,0",
             {Section({{530020, 180000}, {530030, 180010}}), Section({{530030, 180010}}),
              Section({{530040, 180020}, {530050, 180030}, {530060, 180020}})});
    Polyline(W, "3,\"\",,\"\",,\"\",F,,,,", {Section({{530100, 180100}})});
    Polyline(W, "4,osgb4000000023124569,32767,Alley,-32768,\"\"\"Quoted\"\"\",y,0,5,5,5",
             {Section({{530200, 180200}, {530200.004, 180200.004}})});
}

void AllTypes(TGISWrite& W) {
    W.StartHeader(10, otPoint);
    W.AddField("C", gfChar, 10, 0);
    W.AddField("I", gfInteger, 0, 0);
    W.AddField("S", gfSmallInt, 0, 0);
    W.AddField("D", gfDecimal, 8, 2);
    W.AddField("F", gfFloat, 0, 0);
    W.AddField("Dt", gfDate, 0, 0);
    W.AddField("L", gfLogical, 0, 0);
    W.AddField("T", gfTime, 0, 0);
    W.AddField("DT", gfDateTime, 0, 0);
    W.AddField("D10", gfDecimal, 1, 0);
    W.AddPoint(-2.5, 51.25, "abc,1,2,3.25,1.5,20240131,T,235959999,20240131235959999,7");
    W.AddPoint(0, 0, ",,,,,,,,,");
    W.AddPoint(1, 1, "\"longer than ten\",-2147483648,-32768,-9999.99,-0.001,00010101,F,000000000,19700101000000000,0");
    W.AddPoint(179.5, -89.5, "x,2147483647,32767,99999.99,1e300,99991231,y,120000500,20001231120000001,9");
    W.AddPoint(3.75, 12.125, "\"Caf\xC3\xA9\",42,7,0.005,3.14159265358979,20240229,1,010203004,20240229010203004,5");
}

void Names(TGISWrite& W) {
    W.SetCodepage(1250);
    W.StartHeader(9, otNone);
    for (const char* name : {"A_very_long_column_name_that_exceeds_31_bytes", "A_very_long_column_name_that_exceeds_31_bytes",
                             "with space", "dup", "DUP", "1digit", "#hash", "h#sh", "N\xC3\xA1zev"})
        W.AddField(name, gfChar, 5, 0);
    W.AddObject(0, false, "a,b,c,d,e,f,g,h,\xC5\xBElu\xC5\xA5");
}

void AttributesOnly(TGISWrite& W) {
    W.StartHeader(2, otNone);
    W.AddField("Code", gfSmallInt, 0, 0);
    W.AddField("Name", gfChar, 5, 0);
    for (int i = 0; i < 3; ++i) W.AddObject(0, false, std::to_string(i - 1) + ",n" + std::to_string(i));
}

void Lines(TGISWrite& W) {
    W.Pen = {3, 5, 0x00563412};
    W.StartHeader(1, otPline);
    W.AddField("ID", gfInteger, 0, 0);
    Polyline(W, "1", {Section({{530000, 180000}})});
    Polyline(W, "2", {Section({{530000, 180000}, {530010, 180010}})});
    Polyline(W, "3", {Section({{530000, 180000}, {530010, 180010}, {530020, 180000}, {530030, 180040}})});
    Polyline(W, "4", {Section({{530000, 180000}, {530010, 180010}}), Section({{530100, 180100}, {530110, 180120}, {530130, 180100}})});
    Polyline(W, "5", {Section({}), Section({{530200, 180200}, {530210, 180210}})});
    Polyline(W, "6", {Section({})});
    Polyline(W, "7", {Section({{530000, 180000}, {600000, 250000}, {610000, 240000}})});  // too wide to compress
    Polyline(W, "8", {Section({{530500.123, 180500.456}, {530600.789, 180700.001}, {530650.5, 180650.25}})});
    W.AddObject(0, false, "9");
}

void Regions(TGISWrite& W) {
    W.Brush = {3, 0x0000FF00, 0x00FF0000};
    W.StartHeader(1, otRegion);
    W.AddField("Name", gfChar, 20, 0);
    auto ring = [](double x, double y, double s) { return Section({{x, y}, {x + s, y}, {x + s, y + s}, {x, y}}); };
    W.AddObject(1, false, "square");
    auto a = Section({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    W.AddSection(1, a);
    W.AddObject(3, false, "holes");
    auto b = Section({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
    auto h1 = ring(10, 10, 10), h2 = ring(50, 50, 10);
    W.AddSection(1, b);
    W.AddSection(1, h1);
    W.AddSection(1, h2);
    W.AddObject(3, false, "\"three polygons\"");
    auto p1 = ring(0, 0, 10), p2 = ring(20, 20, 10), p3 = ring(40, 40, 10);
    W.AddSection(1, p1);
    W.AddSection(-1, p2);
    W.AddSection(-1, p3);
    W.AddObject(4, false, "\"two with holes\"");
    auto q1 = ring(0, 0, 100), q2 = ring(10, 5, 10), q3 = ring(200, 200, 100), q4 = ring(210, 205, 10);
    W.AddSection(1, q1);
    W.AddSection(1, q2);
    W.AddSection(-1, q3);
    W.AddSection(1, q4);
    W.AddObject(0, false, "none");
}

void Points(TGISWrite& W) {
    W.Symbol = {33, 9, 0x000000FF};
    W.StartHeader(1, otPoint);
    W.AddField("ID", gfInteger, 0, 0);
    W.AddPoint(530000, 180000, "1");
    W.AddPoint(530001.5, 180002.5, "2");
    W.AddPoint(600000, 100000, "3");
}

void Large(TGISWrite& W) {
    uint32_t seed = 7;
    W.StartHeader(1, otPline);
    W.AddField("ID", gfInteger, 0, 0);
    Polyline(W, "1", {Walk(seed, 40000, 300000, 300000, 0.5)});                        // more than 32767 vertices
    Polyline(W, "2", {Walk(seed, 20000, 300000, 300000, 2), Walk(seed, 20000, 310000, 300000, 2)});
    Polyline(W, "3", {Walk(seed, 1100000, 300000, 300000, 0.2)});                      // more than 1048575
    std::vector<TFloatPointArrayEx> parts;
    for (int i = 0; i < 33000; ++i) parts.push_back(Section({{300000.0 + i, 300000}, {300000.0 + i, 300001}}));
    Polyline(W, "4", std::move(parts));                                                 // more than 32767 sections
}

void Many(TGISWrite& W) {
    uint32_t seed = 11;
    W.StartHeader(3, otPline);
    W.AddField("ID", gfInteger, 0, 0);
    W.AddField("Name", gfChar, 12, 0);
    W.AddField("V", gfDecimal, 1, 0);
    for (int i = 0; i < 20000; ++i) {
        const std::string attrib = std::to_string(i) + ",n" + std::to_string(i % 997) + "," + std::to_string(i % 10);
        seed = seed * 1103515245u + 12345u;
        const double x = 100000 + (seed >> 8) % 500000, y = 50000 + (seed >> 4) % 800000;
        switch (i % 8) {
            case 0: Polyline(W, attrib, {Walk(seed, 2, x, y, 50)}); break;
            case 1: Polyline(W, attrib, {Walk(seed, 3 + i % 10, x, y, 30)}); break;
            case 2: Polyline(W, attrib, {Walk(seed, 3, x, y, 20), Walk(seed, 4, x + 5, y, 20)}); break;
            case 3: Polyline(W, attrib, {Walk(seed, 100 + i % 1000, x, y, 5)}); break;
            case 4: Polyline(W, attrib, {Walk(seed, 5, x, y, 3000)}); break;
            case 5: Polyline(W, attrib, {Walk(seed, 1, x, y, 1)}); break;
            case 6: W.AddObject(0, false, attrib); break;
            default: {
                std::vector<TFloatPointArrayEx> parts;
                for (int p = 0; p < 2 + i % 20; ++p) parts.push_back(Walk(seed, 3, x + p, y, 15));
                Polyline(W, attrib, std::move(parts));
            }
        }
    }
}

const std::map<std::string, std::pair<const char*, std::function<void(TGISWrite&)>>>& Tables() {
    static const std::map<std::string, std::pair<const char*, std::function<void(TGISWrite&)>>> tables = {
        {"network", {kBng, Network}},       {"all_types", {kLatLon, AllTypes}},
        {"names", {kLatLon, Names}},        {"attributes_only", {kLatLon, AttributesOnly}},
        {"lines", {kBng, Lines}},           {"regions", {kLatLon, Regions}},
        {"points", {kBng, Points}},         {"large", {kBng, Large}},
        {"many", {kBng, Many}}};
    return tables;
}

}  // namespace

std::vector<std::string> AttributeTables() { return {"network", "all_types", "names", "attributes_only"}; }

std::vector<std::string> GeometryTables() { return {"lines", "regions", "points", "large", "many"}; }

void WriteTable(const std::string& Dir, const std::string& Name) {
    const auto& [coordsys, write] = Tables().at(Name);
    auto w = TGISWrite::GetGISObject(gfMITAB);
    w->FileName = Dir + "/" + Name;
    w->CoordSys = coordsys;
    write(*w);
    w->Close();
}

}  // namespace itn::test
