#include "roadjob/feature_ids.h"

#include "input/native_xml.h"

namespace itn {

std::string FidOf(const TXmlNode* Node) {
    if (Node == nullptr || !Node->HasAttribute("fid")) return std::string();
    return FidText(Node->AttributeByName("fid"));
}

void AssignFidOf(const TXmlNode& Node, std::string& Toid) {
    std::string_view fid;
    if (Node.PlainAttribute("fid", fid)) {
        Toid.assign(fid.size() <= 4 ? std::string_view() : fid.substr(4, 16));
    } else {
        Toid = FidOf(&Node);
    }
}

std::string HrefOf(const TXmlNode* Node) {
    if (Node == nullptr) return std::string();
    std::string scratch;
    return HrefText(Node->AttributeView("xlink:href", scratch));
}

}  // namespace itn
