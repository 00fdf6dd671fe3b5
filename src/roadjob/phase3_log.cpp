#include "roadjob/phase3_log.h"

#include <algorithm>

namespace itn {

void TPhase3Log::Clear() {
    Links.clear();
    Records.clear();
    Texts.clear();
    Coordinates.clear();
    Points.clear();
    Messages.clear();
    FerryNodes.clear();
    FerryLinks.clear();
}

void TPhase3Log::Reserve(uint64_t FileBytes) {
    // The coordinate texts are a part of the file's text, the record texts a smaller one.
    constexpr uint64_t kMaximum = uint64_t{1} << 30;
    Coordinates.reserve(static_cast<size_t>(std::min(FileBytes, kMaximum)));
    Texts.reserve(static_cast<size_t>(std::min(FileBytes / 4, kMaximum)));
}

void TPhase3Log::BeginLink(std::string_view Toid) {
    TLink link;
    link.ToidBegin = Texts.size();
    Texts.append(Toid);
    link.ToidEnd = Texts.size();
    link.RecordsEnd = Records.size();
    Links.push_back(link);
}

void TPhase3Log::Message(std::string Text) {
    Links.back().Message = static_cast<int32_t>(Messages.size());
    Messages.push_back(std::move(Text));
}

void TPhase3Log::Record(std::string_view Text, std::string_view Coordinates_) {
    Texts.append(Text);
    Coordinates.append(Coordinates_);
    // A coordinate text may be empty: a separator keeps it apart from "points".
    Coordinates += ' ';
    Records.push_back(TRecord{Texts.size(), Coordinates.size(), Points.size()});
    Links.back().RecordsEnd = Records.size();
}

void TPhase3Log::Record(std::string_view Text, const TFloatPoint* Points_, int32_t Count) {
    Texts.append(Text);
    if (Count > 0) Points.insert(Points.end(), Points_, Points_ + Count);
    Records.push_back(TRecord{Texts.size(), Coordinates.size(), Points.size()});
    Links.back().RecordsEnd = Records.size();
}

void TPhase3Log::TurnCoord(const TTurnCoord& Coord) {
    Links.back().HasTurnCoord = true;
    Links.back().TurnCoord = Coord;
}

}  // namespace itn
