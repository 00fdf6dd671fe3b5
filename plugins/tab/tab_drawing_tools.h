// The drawing tools of a .map file: the pens, brushes and symbols its objects use, each kept
// once with the number of objects using it. Objects refer to them by number (1 up, 0 none).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tab_limits.h"

namespace itn::tab {

struct TTabPen {
    uint8_t PixelWidth = 1;  // 1 to 7 pixels, when PointWidth is 0
    uint8_t Pattern = 2;     // 1 none, 2 solid, 3 and up dashes
    int PointWidth = 0;      // tenths of a point, 1 to 2037; 0 for a width in pixels
    uint32_t Color = 0;      // 0xRRGGBB
    bool operator==(const TTabPen&) const = default;
};

struct TTabBrush {
    uint8_t Pattern = 1;  // 1 none, 2 solid, 3 and up hatches
    uint8_t Transparent = 0;
    uint32_t Fore = 0;
    uint32_t Back = 0xFFFFFF;
    bool operator==(const TTabBrush&) const = default;
};

struct TTabSymbol {
    int16_t Shape = 35;
    int16_t Size = 12;  // points
    uint32_t Color = 0;
    bool operator==(const TTabSymbol&) const = default;
};

// MapInfo's pen width: 1 to 7 pixels, or 11 and up for points (width - 10 tenths of a point).
TTabPen PenOf(int Width, int Pattern, int Color);
// A transparent brush draws no background; its background is kept as MapInfo's default.
TTabBrush BrushOf(int Fore, int Back, int Pattern, bool Transparent);
TTabSymbol SymbolOf(int Shape, int Size, int Color);

class TTabDrawingTools {
public:
    // The number of the tool for one more object; 0 for a pen or brush of pattern 0 (none);
    // -1 when the table already holds 255 tools of that kind.
    int UsePen(const TTabPen& Pen);
    int UseBrush(const TTabBrush& Brush);
    int UseSymbol(const TTabSymbol& Symbol);
    // Whether the tool is known or one more fits.
    bool HasRoomFor(const TTabPen& Pen) const { return Pen.Pattern < 1 || HasRoom(FPens, Pen); }
    bool HasRoomFor(const TTabBrush& Brush) const { return Brush.Pattern < 1 || HasRoom(FBrushes, Brush); }
    bool HasRoomFor(const TTabSymbol& Symbol) const { return HasRoom(FSymbols, Symbol); }

    int NumPens() const { return static_cast<int>(FPens.size()); }
    int NumBrushes() const { return static_cast<int>(FBrushes.size()); }
    int NumSymbols() const { return static_cast<int>(FSymbols.size()); }
    bool Empty() const { return FPens.empty() && FBrushes.empty() && FSymbols.empty(); }
    // 450 when a pen has a width in points, else 300.
    int MinVersion() const;
    // The tool definitions in file order, one entry per definition (pens, brushes, symbols).
    std::vector<std::vector<uint8_t>> Definitions() const;

private:
    template <typename T>
    struct TUse {
        T Tool;
        uint32_t Objects = 0;
    };
    template <typename T>
    static int Use(std::vector<TUse<T>>& List, int& Last, const T& Tool);
    template <typename T>
    static bool HasRoom(const std::vector<TUse<T>>& List, const T& Tool) {
        if (List.size() < static_cast<size_t>(kMaxStyles)) return true;
        for (const auto& u : List)
            if (u.Tool == Tool) return true;
        return false;
    }

    std::vector<TUse<TTabPen>> FPens;
    std::vector<TUse<TTabBrush>> FBrushes;
    std::vector<TUse<TTabSymbol>> FSymbols;
    int FLastPen = -1, FLastBrush = -1, FLastSymbol = -1;
};

}  // namespace itn::tab
