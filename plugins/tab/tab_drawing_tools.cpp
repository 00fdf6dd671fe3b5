#include "tab_drawing_tools.h"

#include <algorithm>

#include "tab_bytes.h"
#include "tab_limits.h"

namespace itn::tab {

namespace {

void PutRgb(std::vector<uint8_t>& d, uint32_t Rgb) {
    d.push_back(static_cast<uint8_t>(Rgb >> 16));
    d.push_back(static_cast<uint8_t>(Rgb >> 8));
    d.push_back(static_cast<uint8_t>(Rgb));
}

std::vector<uint8_t> Definition(uint8_t Kind, uint32_t Objects) {
    std::vector<uint8_t> d(5);
    d[0] = Kind;
    Put32(&d[1], Objects);
    return d;
}

}  // namespace

TTabPen PenOf(int Width, int Pattern, int Color) {
    TTabPen p;
    if (Width > 10) {
        p.PointWidth = std::min(Width - 10, 2037);
    } else {
        p.PixelWidth = static_cast<uint8_t>(std::clamp(Width, 1, 7));
    }
    p.Pattern = static_cast<uint8_t>(Pattern);
    p.Color = static_cast<uint32_t>(Color) & 0xFFFFFF;
    return p;
}

TTabBrush BrushOf(int Fore, int Back, int Pattern, bool Transparent) {
    TTabBrush b;
    b.Pattern = static_cast<uint8_t>(Pattern);
    b.Transparent = Transparent ? 1 : 0;
    b.Fore = static_cast<uint32_t>(Fore) & 0xFFFFFF;
    b.Back = Transparent ? 0xFFFFFF : static_cast<uint32_t>(Back) & 0xFFFFFF;
    return b;
}

TTabSymbol SymbolOf(int Shape, int Size, int Color) {
    TTabSymbol s;
    s.Shape = static_cast<int16_t>(Shape);
    s.Size = static_cast<int16_t>(Size);
    s.Color = static_cast<uint32_t>(Color) & 0xFFFFFF;
    return s;
}

template <typename T>
int TTabDrawingTools::Use(std::vector<TUse<T>>& List, int& Last, const T& Tool) {
    int index = (Last >= 0 && List[static_cast<size_t>(Last)].Tool == Tool) ? Last : -1;
    for (size_t i = 0; index < 0 && i < List.size(); ++i)
        if (List[i].Tool == Tool) index = static_cast<int>(i);
    if (index < 0) {
        if (List.size() >= static_cast<size_t>(kMaxStyles)) return -1;
        List.push_back({Tool, 0});
        index = static_cast<int>(List.size()) - 1;
    }
    List[static_cast<size_t>(index)].Objects += 1;
    Last = index;
    return index + 1;
}

int TTabDrawingTools::UsePen(const TTabPen& Pen) { return Pen.Pattern < 1 ? 0 : Use(FPens, FLastPen, Pen); }

int TTabDrawingTools::UseBrush(const TTabBrush& Brush) {
    return Brush.Pattern < 1 ? 0 : Use(FBrushes, FLastBrush, Brush);
}

int TTabDrawingTools::UseSymbol(const TTabSymbol& Symbol) { return Use(FSymbols, FLastSymbol, Symbol); }

int TTabDrawingTools::MinVersion() const {
    for (const auto& p : FPens)
        if (p.Tool.PointWidth > 0) return 450;
    return 300;
}

std::vector<std::vector<uint8_t>> TTabDrawingTools::Definitions() const {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& [pen, objects] : FPens) {
        // A width in points keeps its low byte apart; its high byte goes into the pixel byte as 8 + n.
        auto d = Definition(1, objects);
        uint8_t pixel = std::clamp<uint8_t>(pen.PixelWidth, 1, 7);
        uint8_t point = 0;
        if (pen.PointWidth > 0) {
            point = static_cast<uint8_t>(pen.PointWidth & 0xFF);
            pixel = pen.PointWidth > 255 ? static_cast<uint8_t>(8 + pen.PointWidth / 256) : 1;
        }
        d.push_back(pixel);
        d.push_back(pen.Pattern);
        d.push_back(point);
        PutRgb(d, pen.Color);
        out.push_back(std::move(d));
    }
    for (const auto& [brush, objects] : FBrushes) {
        auto d = Definition(2, objects);
        d.push_back(brush.Pattern);
        d.push_back(brush.Transparent);
        PutRgb(d, brush.Fore);
        PutRgb(d, brush.Back);
        out.push_back(std::move(d));
    }
    for (const auto& [symbol, objects] : FSymbols) {
        auto d = Definition(4, objects);
        d.resize(d.size() + 5);
        Put16(&d[5], static_cast<uint16_t>(symbol.Shape));
        Put16(&d[7], static_cast<uint16_t>(symbol.Size));
        d[9] = 0;
        PutRgb(d, symbol.Color);
        out.push_back(std::move(d));
    }
    return out;
}

}  // namespace itn::tab
