#include "tab_table.h"

#include <unistd.h>

#include <algorithm>

#include "tab_bytes.h"
#include "tab_field_values.h"
#include "tab_output_file.h"

namespace itn::tab {

namespace {

// The path with another extension in place of the last one of its file name.
std::string WithExtension(const std::string& Path, const char* Extension) {
    const size_t slash = Path.find_last_of('/');
    const size_t dot = Path.find_last_of('.');
    const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (has_extension ? Path.substr(0, dot) : Path) + "." + Extension;
}

}  // namespace

TTabTable::TTabTable(const std::string& TabPath, const TTabMapHeader& Header, const TTabLimits& Limits)
    : FTabPath(TabPath), FHeader(Header), FDat(Limits), FMap(Header, Limits), FId(Limits), FBuilder(FHeader) {
    // An earlier table of this name goes, its index file too: it would not match the new data.
    for (const char* extension : {"tab", "dat", "map", "id", "ind"}) ::unlink(WithExtension(TabPath, extension).c_str());
    FDat.Create(WithExtension(TabPath, "dat"));
    FMap.Create(WithExtension(TabPath, "map"));
    FId.Create(WithExtension(TabPath, "id"));
}

TTabTable::~TTabTable() {
    for (TTabFeature* f : FLive) f->Owner = nullptr;
}

void TTabTable::SetCharset(const std::string& Name) {
    if (FDefinition.Count() == 0 && !Name.empty()) FCharset = Name;
}

int TTabTable::AddField(const std::string& Name, int Type, int Width, int Decimals) {
    if (FBegun)
        throw ETabError("Cannot add the column " + Name + " to \"" + FTabPath +
                        "\": columns come before the first feature");
    return FDefinition.AddField(Name, Type, Width, Decimals, FTabPath);
}

void TTabTable::Begin() {
    if (FBegun) return;
    FBegun = true;
    if (FDefinition.Count() == 0) {
        FDefinition.AddField("FID", static_cast<int>(TTabFieldType::Integer), 0, 0, FTabPath);
        FDummyId = true;
    }
    FTemplate.assign(static_cast<size_t>(FDefinition.RecordLength()), 0);
    FTemplate[0] = ' ';  // the deletion flag of a record in use
    for (size_t i = 0; i < FDefinition.Count(); ++i) PutUnsetValue(FDefinition.Field(i), FTemplate.data());
    FDat.Begin(FDefinition);
}

TTabFeature* TTabTable::NewFeature(int Type) {
    Begin();
    std::unique_ptr<TTabFeature> f = FSpare ? std::move(FSpare) : std::make_unique<TTabFeature>();
    f->Owner = this;
    f->Type = Type;
    f->Record = FTemplate;
    f->Points.clear();
    f->Parts.clear();
    f->Pen = TTabPen{};
    f->Brush = TTabBrush{};
    f->Symbol = TTabSymbol{};
    f->Error.clear();
    FLive.push_back(f.get());
    return f.release();
}

void TTabTable::ReleaseFeature(TTabFeature* Feature) {
    FLive.erase(std::remove(FLive.begin(), FLive.end(), Feature), FLive.end());
    if (!FSpare) FSpare.reset(Feature);
    else delete Feature;
}

void TTabTable::SetField(TTabFeature& Feature, int Index, const char* Value) {
    if (Index < 0 || static_cast<size_t>(Index) >= FDefinition.Count() || !Value) return;
    std::string error = PutValue(FDefinition.Field(static_cast<size_t>(Index)), Value, Feature.Record.data());
    if (!error.empty() && Feature.Error.empty()) Feature.Error = std::move(error);
}

void TTabTable::Broken(const std::string& Why) {
    FBroken = Why;
    throw ETabError(Why);
}

void TTabTable::WriteFeature(TTabFeature& Feature) {
    if (!FBroken.empty()) throw ETabError(FBroken);
    if (FClosed) throw ETabError("\"" + FTabPath + "\" is closed");
    if (!Feature.Error.empty()) throw ETabError(Feature.Error);
    const uint64_t record = FDat.Records() + 1ull;
    FDat.CheckRoom(FDefinition);
    FId.CheckRoom(record);
    FBuilder.Build(Feature.Type, Feature.Points, Feature.Parts, FObject, FMap.Path(), record);

    TTabDrawingTools& tools = FMap.Tools();
    int pen = 0, brush = 0, symbol = 0;
    const auto kind = FObject.Kind;
    const bool lines = kind == TTabObjectKind::Line || kind == TTabObjectKind::Polyline || kind == TTabObjectKind::Region;
    const auto too_many = [&](const char* what) {
        return ETabError("Cannot write \"" + FMap.Path() + "\": a MapInfo table holds at most " +
                         std::to_string(kMaxStyles) + " different " + what + " (record " + std::to_string(record) + ")");
    };
    if (lines && !tools.HasRoomFor(Feature.Pen)) throw too_many("pens");
    if (kind == TTabObjectKind::Region && !tools.HasRoomFor(Feature.Brush)) throw too_many("brushes");
    if (kind == TTabObjectKind::Point && !tools.HasRoomFor(Feature.Symbol)) throw too_many("symbols");
    if (lines) pen = tools.UsePen(Feature.Pen);
    if (kind == TTabObjectKind::Region) brush = tools.UseBrush(Feature.Brush);
    if (kind == TTabObjectKind::Point) symbol = tools.UseSymbol(Feature.Symbol);

    try {
        const uint32_t offset = FMap.Write(FObject, static_cast<uint32_t>(record), pen, brush, symbol);
        if (FDummyId) Put32(&Feature.Record[1], static_cast<uint32_t>(record));
        FDat.Append(Feature.Record);
        FId.Append(offset);
    } catch (const ETabError& e) {
        Broken(e.what());
    }
}

void TTabTable::Close() {
    if (FClosed) return;
    FClosed = true;
    if (!FBroken.empty()) throw ETabError("\"" + FTabPath + "\" is incomplete: " + FBroken);
    std::string first_error;
    const auto attempt = [&](auto&& step) {
        try {
            step();
        } catch (const ETabError& e) {
            if (first_error.empty()) first_error = e.what();
        }
    };
    attempt([&] { Begin(); });
    attempt([&] { FMap.Close(); });
    attempt([&] { FId.Close(); });
    attempt([&] { FDat.Close(FDefinition); });
    attempt([&] {
        const int version = std::max(FDefinition.MinVersion(), FMap.MinVersion());
        const std::string text = FDefinition.TabText(FCharset, version);
        TTabOutputFile tab;
        tab.Create(FTabPath);
        tab.Append(text.data(), text.size());
        tab.Close();
    });
    if (!first_error.empty()) throw ETabError(first_error);
}

}  // namespace itn::tab
