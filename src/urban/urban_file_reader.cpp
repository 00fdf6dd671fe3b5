#include "urban/urban_file_reader.h"

#include <sys/stat.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <utility>

#include "gis/gis_functions.h"
#include "input/gz_input.h"
#include "input/native_xml.h"
#include "io/errors.h"
#include "io/streams.h"
#include "urban/urban_parse_errors.h"
#include "urban/urban_text.h"

namespace itn {

void TUrbanFileFeatures::Append(TUrbanFileFeatures&& Later) {
    Departed.Append(std::move(Later.Departed));
    PathLinks.Append(std::move(Later.PathLinks));
    PathLinkInformation.Append(std::move(Later.PathLinkInformation));
    ConnectingNodes.Append(std::move(Later.ConnectingNodes));
    PathNodes.Append(std::move(Later.PathNodes));
    ConnectingLinks.Append(std::move(Later.ConnectingLinks));
}

namespace {

// TOID of a feature: its fid from the 5th character on ("osgb" dropped), at most 16 characters.
std::string FeatureToid(const std::string& Fid) { return Fid.size() > 4 ? Fid.substr(4, 16) : std::string(); }

// TOID of a reference "#osgb...": from the 6th character on, at most MaxLength characters.
std::string ReferenceToid(const std::string& Href, size_t MaxLength = 16) {
    return Href.size() > 5 ? Href.substr(5, MaxLength) : std::string();
}

uint64_t HashOf(std::string_view Toid) { return TCaseInsensitiveHash()(Toid); }

// What an element is to the converter, from its name and its parent's kind.
enum class TKind : uint8_t {
    Other,
    Root,
    NetworkMember,
    PathInformationMember,
    DepartedMember,
    // features
    PathLink,
    PathNode,
    ConnectingNode,
    ConnectingLink,
    PathLinkInformation,
    DepartedFeature,
    // parts of features
    DescriptiveTerm,       // of a path link
    Polyline,              // of a path link
    LineString,            //   its gml:LineString
    LinkCoordinates,       //   its gml:coordinates
    DirectedNode,          // of a path link or connecting link
    ReferenceToPathLink,   // of path link information
    EnvironmentQualifier,  // of path link information
    Classification,        //   its osgb:classification
    ReferenceToItn,        // of a connecting node
    Point,                 // of a path node or connecting node
    GmlPoint,              //   its gml:Point
    PointCoordinates,      //   its gml:coordinates
};

TKind KindOf(TKind Parent, const std::string& Name) {
    switch (Parent) {
        case TKind::Root:
            if (Name == "osgb:networkMember") return TKind::NetworkMember;
            if (Name == "osgb:pathInformationMember") return TKind::PathInformationMember;
            if (Name == "osgb:departedMember") return TKind::DepartedMember;
            return TKind::Other;
        case TKind::NetworkMember:
            if (Name == "osgb:PathLink") return TKind::PathLink;
            if (Name == "osgb:PathNode") return TKind::PathNode;
            if (Name == "osgb:ConnectingNode") return TKind::ConnectingNode;
            if (Name == "osgb:ConnectingLink") return TKind::ConnectingLink;
            return TKind::Other;
        case TKind::PathInformationMember:
            return Name == "osgb:PathLinkInformation" ? TKind::PathLinkInformation : TKind::Other;
        case TKind::DepartedMember:
            return Name == "osgb:DepartedFeature" ? TKind::DepartedFeature : TKind::Other;
        case TKind::PathLink:
            if (Name == "osgb:descriptiveTerm") return TKind::DescriptiveTerm;
            if (Name == "osgb:polyline") return TKind::Polyline;
            if (Name == "osgb:directedNode") return TKind::DirectedNode;
            return TKind::Other;
        case TKind::Polyline:
            return Name == "gml:LineString" ? TKind::LineString : TKind::Other;
        case TKind::LineString:
            return Name == "gml:coordinates" ? TKind::LinkCoordinates : TKind::Other;
        case TKind::ConnectingLink:
            return Name == "osgb:directedNode" ? TKind::DirectedNode : TKind::Other;
        case TKind::PathLinkInformation:
            if (Name == "osgb:referenceToPathLink") return TKind::ReferenceToPathLink;
            if (Name == "osgb:environmentQualifier") return TKind::EnvironmentQualifier;
            return TKind::Other;
        case TKind::EnvironmentQualifier:
            return Name == "osgb:classification" ? TKind::Classification : TKind::Other;
        case TKind::ConnectingNode:
            if (Name == "osgb:referenceToITN") return TKind::ReferenceToItn;
            if (Name == "osgb:point") return TKind::Point;
            return TKind::Other;
        case TKind::PathNode:
            return Name == "osgb:point" ? TKind::Point : TKind::Other;
        case TKind::Point:
            return Name == "gml:Point" ? TKind::GmlPoint : TKind::Other;
        case TKind::GmlPoint:
            return Name == "gml:coordinates" ? TKind::PointCoordinates : TKind::Other;
        default:
            return TKind::Other;
    }
}

// Raised by the handler of a file's first part when it reaches the member where the second
// part begins.
struct TReachedSecondPart {};

class TUrbanFileHandler final : public TXmlNodeHandler {
public:
    TUrbanFileHandler(TUrbanFileFeatures& Features, const std::atomic<bool>* Stop, const std::atomic<bool>* Abandon)
        : FFeatures(Features), FStop(Stop), FAbandon(Abandon) {}

    // Reading the first part of a file whose second part another reader takes from SecondPart
    // on: OnFirstMember gets the position of the first node of depth 1 (or -1 at the end when
    // there is none); reaching a later node of depth 1 at SecondPart raises TReachedSecondPart.
    // When none starts there, this reading goes on to the end, sets *AbandonSecond and
    // SecondPartMissed() tells so.
    void ReadUntil(const TNativeXml& Reader, int64_t SecondPart, std::function<void(int64_t)> OnFirstMember,
                   std::atomic<bool>* AbandonSecond) {
        FReader = &Reader;
        FSecondPart = SecondPart;
        FOnFirstMember = std::move(OnFirstMember);
        FAbandonSecond = AbandonSecond;
    }
    bool SecondPartMissed() const { return FSecondPartMissed; }
    // Gives OnFirstMember -1 if it has not been called.
    void NoFirstMember() {
        if (FOnFirstMember) std::exchange(FOnFirstMember, nullptr)(-1);
    }

    void NodeNew(TXmlNode& Node) override {
        const int depth = Node.TreeDepth();
        if (depth == 1 && FSecondPart >= 0) AtMember();
        if (Node.ElementType() != xeNormal) return;
        if (FCollectDepth >= 0) {  // inside a value being taken: its descendants' text counts too
            Node.ReportTextRuns();
            SetKind(depth, TKind::Other);
            return;
        }
        if (depth == 0) {
            if (++FRootElements > 1) throw EXmlParseError("More than one root element");
            SetKind(0, TKind::Root);
            Node.IgnoreValue();
            return;
        }
        const auto parent = static_cast<size_t>(depth - 1);
        const TKind kind = parent < FKinds.size() ? KindOf(FKinds[parent], Node.Name()) : TKind::Other;
        SetKind(depth, kind);
        switch (kind) {
            case TKind::PathLink:
                FPathLink = {};
                FPathLink.Link.PathLinkID = FeatureToid(Attribute(Node, "fid"));
                break;
            case TKind::PathNode:
                FPathNode = {};
                FPathNode.Node.PathNodeId = FeatureToid(Attribute(Node, "fid"));
                break;
            case TKind::ConnectingNode:
                FConnectingNode = {};
                FConnectingNode.Node.ConnectingNodeID = FeatureToid(Attribute(Node, "fid"));
                break;
            case TKind::ConnectingLink:
                FConnectingLink = {};
                FConnectingLink.Toid = FeatureToid(Attribute(Node, "fid"));
                break;
            case TKind::PathLinkInformation:
                FInformation = {};
                FInformation.Toid = FeatureToid(Attribute(Node, "fid"));
                break;
            case TKind::DepartedFeature:
                FFeatures.Departed.push_back(FeatureToid(Attribute(Node, "fid")));
                break;
            case TKind::DescriptiveTerm:
                if (!FPathLink.HasTerm) {
                    FPathLink.HasTerm = true;
                    Collect(Node, FPathLink.Link.DescriptiveTerm);
                    return;
                }
                break;
            case TKind::LinkCoordinates:
                if (!FPathLink.HasCoords) {
                    FPathLink.HasCoords = true;
                    Collect(Node, FPathLink.Link.Coords, &FPathLink.BadCoordinate);
                    return;
                }
                break;
            case TKind::Classification:
                if (!FInformation.HasClassification) {
                    FInformation.HasClassification = true;
                    Collect(Node, FInformation.Classification);
                    return;
                }
                break;
            case TKind::PointCoordinates: {
                const bool connecting = FKinds[2] == TKind::ConnectingNode;
                bool& has = connecting ? FConnectingNode.HasCoords : FPathNode.HasCoords;
                if (!has) {
                    has = true;
                    if (connecting) {
                        Collect(Node, FConnectingNode.Node.Coords, &FConnectingNode.BadCoordinate);
                    } else {
                        Collect(Node, FPathNode.Node.Coords, &FPathNode.BadCoordinate);
                    }
                    return;
                }
                break;
            }
            case TKind::ReferenceToPathLink:
                if (!FInformation.HasReference) {
                    FInformation.HasReference = true;
                    FInformation.Reference = ReferenceToid(Attribute(Node, "xlink:href"));
                }
                break;
            case TKind::ReferenceToItn:
                if (!FConnectingNode.HasReference) {
                    FConnectingNode.HasReference = true;
                    FConnectingNode.Node.RefToItn = ReferenceToid(Attribute(Node, "xlink:href"));
                }
                break;
            case TKind::DirectedNode:
                DirectedNode(Node);
                break;
            default:
                break;
        }
        Node.IgnoreValue();
    }

    void NodeText(TXmlNode&, std::string_view Run) override { urban_text::AppendRun(*FTarget, Run); }

    void NodeLoaded(TXmlNode& Node) override {
        const int depth = Node.TreeDepth();
        if (FCollectDepth >= 0) {
            if (Node.ElementType() == xeCData) {
                urban_text::AppendCData(*FTarget, Node.ValueDirect());
            } else if (depth == FCollectDepth && Node.ElementType() == xeNormal) {
                if (FBadCoordinate) CheckCoordinates(Node);
                FCollectDepth = -1;
                FTarget = nullptr;
                FBadCoordinate = nullptr;
            }
            return;
        }
        if (Node.ElementType() != xeNormal) return;
        if (depth == 2) {
            switch (FKinds[2]) {
                case TKind::PathLink:
                    FPathLink.Hash = HashOf(FPathLink.Link.PathLinkID);
                    FFeatures.PathLinks.push_back(std::move(FPathLink));
                    break;
                case TKind::PathNode:
                    FPathNode.Hash = HashOf(FPathNode.Node.PathNodeId);
                    FFeatures.PathNodes.push_back(std::move(FPathNode));
                    break;
                case TKind::ConnectingNode:
                    FConnectingNode.Hash = HashOf(FConnectingNode.Node.ConnectingNodeID);
                    FFeatures.ConnectingNodes.push_back(std::move(FConnectingNode));
                    break;
                case TKind::ConnectingLink:
                    FConnectingLink.Hash = HashOf(FConnectingLink.Toid);
                    FFeatures.ConnectingLinks.push_back(std::move(FConnectingLink));
                    break;
                case TKind::PathLinkInformation:
                    FInformation.Hash = HashOf(FInformation.Toid);
                    FInformation.ReferenceHash = HashOf(FInformation.Reference);
                    FFeatures.PathLinkInformation.push_back(std::move(FInformation));
                    break;
                default: break;
            }
        } else if (depth == 1 && ((FStop && FStop->load(std::memory_order_relaxed)) ||
                                  (FAbandon && FAbandon->load(std::memory_order_relaxed)))) {
            throw EStopped();
        }
    }

private:
    void AtMember() {
        const int64_t at = FReader->NodeStart();
        const bool first = FOnFirstMember != nullptr;
        if (first) std::exchange(FOnFirstMember, nullptr)(at);
        if (at == FSecondPart && !first) throw TReachedSecondPart();
        if (at >= FSecondPart) {  // no second part to wait for: this reading takes it all
            FSecondPart = -1;
            FSecondPartMissed = true;
            if (FAbandonSecond) FAbandonSecond->store(true);
        }
    }

    void SetKind(int Depth, TKind Kind) {
        const auto d = static_cast<size_t>(Depth);
        if (FKinds.size() <= d) FKinds.resize(d + 1, TKind::Other);
        FKinds[d] = Kind;
    }

    // The element's text goes to Target, with that of everything inside it. For a coordinate
    // text, BadCoordinate receives what is wrong with it, if anything, at the element's end.
    void Collect(TXmlNode& Node, std::string& Target, std::unique_ptr<TBadCoordinate>* BadCoordinate = nullptr) {
        FCollectDepth = Node.TreeDepth();
        FTarget = &Target;
        FBadCoordinate = BadCoordinate;
        Node.ReportTextRuns();
    }

    // The coordinate text just taken is checked here, on the reading threads, where its end is
    // known; the converter raises the error when it comes to the feature (which may be departed).
    void CheckCoordinates(const TXmlNode& Node) {
        const TCoordinateProblem problem = CoordinateProblem(*FTarget, false);
        if (!problem) return;
        *FBadCoordinate = std::make_unique<TBadCoordinate>(
            TBadCoordinate{problem.Fault, std::string(problem.Text), Node.Document()->HandlerPosition()});
    }

    // The first attribute of that exact name, as a value ("" when absent).
    static std::string Attribute(const TXmlNode& Node, std::string_view Name) {
        std::string_view written;
        return Node.AttributeAsWritten(Name, written) ? urban_text::AttributeValue(written) : std::string();
    }

    void DirectedNode(const TXmlNode& Node) {
        const std::string orientation = Attribute(Node, "orientation");
        const char o = orientation == "-" ? '-' : orientation == "+" ? '+' : 0;
        const int32_t grade = o ? urban_text::ToInt32(Attribute(Node, "gradeSeparation")) : 0;
        if (FKinds[2] == TKind::PathLink) {
            if (o == '-') FPathLink.Link.StartNodeGradeSeparation = grade;
            if (o == '+') FPathLink.Link.EndNodeGradeSeparation = grade;
        } else {
            std::string node = ReferenceToid(Attribute(Node, "xlink:href"), 20);
            const uint64_t hash = HashOf(node);
            FConnectingLink.Ends.push_back({std::move(node), hash, o, grade});
        }
    }

    TUrbanFileFeatures& FFeatures;
    const std::atomic<bool>* FStop;
    const std::atomic<bool>* FAbandon;
    std::vector<TKind> FKinds;  // of the open elements, by depth
    int FRootElements = 0;
    int FCollectDepth = -1;  // depth of the element whose text is being taken, or -1
    std::string* FTarget = nullptr;
    std::unique_ptr<TBadCoordinate>* FBadCoordinate = nullptr;  // of the coordinate text being taken
    // The feature being read.
    TUrbanFileFeatures::TPathLink FPathLink;
    TUrbanFileFeatures::TPathNode FPathNode;
    TUrbanFileFeatures::TConnectingNode FConnectingNode;
    TUrbanFileFeatures::TConnectingLink FConnectingLink;
    TUrbanFileFeatures::TPathLinkInformation FInformation;
    // Reading in two parts (ReadUntil).
    const TNativeXml* FReader = nullptr;
    int64_t FSecondPart = -1;
    bool FSecondPartMissed = false;
    std::function<void(int64_t)> FOnFirstMember;
    std::atomic<bool>* FAbandonSecond = nullptr;
};

// Whether FileName is there to be opened: false for a plain file that does not exist (it reads
// as an empty document); a missing .gz fails when it is opened. Raises EFOpenError for a folder.
bool IsThere(const std::string& FileName, struct stat& Info) {
    if (::stat(FileName.c_str(), &Info) != 0) return !((errno == ENOENT || errno == ENOTDIR) && !IsGzFileName(FileName));
    if (S_ISDIR(Info.st_mode))
        throw EFOpenError("Cannot open file \"" + ExpandFileName(FileName) + "\". " + std::strerror(EISDIR));
    return true;
}

void OpenOnly(const std::string& FileName, const std::function<void(int Handle)>& OnOpened) {
    TBLFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    if (OnOpened) OnOpened(stream.Handle());
}

// A reader set up as every urban file is read.
void Prepare(TNativeXml& Reader, TXmlNodeHandler& Handler, const std::function<void(int Handle)>& OnOpened) {
    Reader.AssumeUtf8 = true;
    Reader.Strict = true;
    Reader.NodeHandler = &Handler;
    if (OnOpened) Reader.OnFileOpened = OnOpened;
}

// Reads the file with Reader; the error of a text that is no document is worded as always.
// False when the file's text is empty (a document without features).
bool Load(TNativeXml& Reader, const std::string& FileName) {
    try {
        Reader.LoadFromFile(FileName);
    } catch (const EXmlParseError& e) {
        CheckRefusedUrbanFile(FileName, e.what(), Reader.ErrorPosition());
        return false;
    }
    return true;
}

// Where a member near the middle of a plain file begins ("<osgb:...Member" followed by a blank
// or ">"), as the start of a second part to read on another thread, or -1. The guess is
// checked by the reader of the first part, which reads on alone when it is wrong.
int64_t SecondPartGuess(const std::string& FileName, int64_t Size) {
    constexpr size_t kLook = size_t{4} << 20;
    TBLFileStream stream(FileName, fmOpenRead | fmShareDenyNone);
    std::string window(kLook, '\0');
    const int64_t from = Size / 2;
    const ssize_t n = ::pread(stream.Handle(), window.data(), kLook, from);
    if (n <= 0) return -1;
    window.resize(static_cast<size_t>(n));
    for (size_t at = window.find("<osgb:"); at != std::string::npos; at = window.find("<osgb:", at + 1)) {
        const size_t end = window.find_first_of(" \t\r\n>/", at);
        if (end == std::string::npos) break;
        const std::string_view name(window.data() + at + 1, end - at - 1);
        if (name.size() > 11 && name.substr(name.size() - 6) == "Member" && window[end] != '/')
            return from + static_cast<int64_t>(at);
    }
    return -1;
}

}  // namespace

TUrbanFileFeatures ReadUrbanFile(const std::string& FileName, const std::function<void(int Handle)>& OnOpened,
                                 const std::atomic<bool>* Stop, const std::atomic<bool>* Abandon,
                                 int64_t TwoPartsFrom) {
    TUrbanFileFeatures features;
    struct stat info {};
    if (!IsThere(FileName, info)) return features;
    const bool gz = IsGzFileName(FileName);
    if (info.st_size == 0 && !gz) {
        OpenOnly(FileName, OnOpened);  // no text: an empty document
        return features;
    }
    const int64_t second = !gz && info.st_size >= TwoPartsFrom ? SecondPartGuess(FileName, info.st_size) : -1;
    TNativeXml reader;
    TUrbanFileHandler handler(features, Stop, Abandon);
    Prepare(reader, handler, OnOpened);
    if (second < 0) return Load(reader, FileName) ? std::move(features) : TUrbanFileFeatures();

    // Two parts at once: the second from the member at `second` on, read with everything
    // between the first node inside the document element and that member left out.
    std::atomic<bool> abandonSecond{false};
    std::promise<int64_t> firstMember;
    auto secondPart = std::async(std::launch::async, [&, first = firstMember.get_future()]() mutable {
        TUrbanFileFeatures part;
        const int64_t begin = first.get();
        if (begin < 0 || begin >= second || abandonSecond.load()) return part;
        TNativeXml partReader;
        TUrbanFileHandler partHandler(part, Stop, &abandonSecond);
        Prepare(partReader, partHandler, nullptr);
        partReader.SetLeaveOut({TTextRange{begin, second}});
        if (!Load(partReader, FileName)) part = {};
        return part;
    });
    // The second part is waited for whatever happens to the first.
    struct TJoin {
        std::future<TUrbanFileFeatures>& Part;
        std::atomic<bool>& Abandon;
        ~TJoin() {
            if (!Part.valid()) return;
            Abandon.store(true);
            Part.wait();
        }
    } join{secondPart, abandonSecond};
    handler.ReadUntil(reader, second, [&firstMember](int64_t At) { firstMember.set_value(At); }, &abandonSecond);
    bool reachedSecond = false;
    try {
        struct TNoMember {  // the second part must not wait for ever
            TUrbanFileHandler& Handler;
            ~TNoMember() { Handler.NoFirstMember(); }
        } noMember{handler};
        if (!Load(reader, FileName)) return {};
    } catch (const TReachedSecondPart&) {
        reachedSecond = true;
    }
    if (!reachedSecond) return features;  // read alone to the end (the guess was no member)
    TUrbanFileFeatures part = secondPart.get();  // its error, if it had one
    features.Append(std::move(part));
    return features;
}

void OpenUrbanFile(const std::string& FileName, const std::function<void(int Handle)>& OnOpened) {
    struct stat info {};
    if (IsThere(FileName, info)) OpenOnly(FileName, OnOpened);
}

}  // namespace itn
