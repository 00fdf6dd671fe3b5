// The spatial index of a GeoPackage feature table (the R-tree of the GeoPackage R-tree
// extension), built in one go once every feature is in: the features' boxes are kept as they
// are written and packed into full nodes by sort-tile-recursive order, and the nodes go
// straight into the tables behind SQLite's rtree module (its documented storage: node blobs of
// big-endian cells, rowid -> leaf and node -> parent maps). Inserting the boxes row by row would
// take the module's R*-tree insertion, about fifteen times as long on a national network.
//
// Memory: 20 bytes per feature while writing; building adds 4 bytes per feature.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

namespace itn {

class TGpkgSpatialIndex {
public:
    // The box of one feature (its rowid in the feature table, from 1).
    void Add(int64_t Id, double MinX, double MaxX, double MinY, double MaxY);
    size_t Count() const { return FBoxes.size(); }

    // Fills the empty rtree virtual table RtreeName (created by the caller in Db, inside the
    // caller's transaction) with the boxes and lets the boxes go. Raises std::runtime_error
    // with SQLite's message when a statement fails.
    void Write(sqlite3* Db, const std::string& RtreeName);

private:
    struct TBox {
        float MinX, MaxX, MinY, MaxY;
        uint32_t Id;  // feature rowid, or node number in the levels above the leaves
    };
    std::vector<TBox> FBoxes;
};

}  // namespace itn
