// The XML reader on arbitrary bytes: no crash, and the tree is consistent: rebuilding it from
// the typified lines and copying it both give the same tree.
#include "core/KelParser.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Compares two trees without recursion; checks every Parent link on the way.
bool SameTree(const TKelXMLTag& a, const TKelXMLTag& b) {
    std::vector<std::pair<const TKelXMLTag*, const TKelXMLTag*>> pending{{&a, &b}};
    while (!pending.empty()) {
        auto [x, y] = pending.back();
        pending.pop_back();
        if (x->Name != y->Name || x->Text != y->Text || x->Tags.size() != y->Tags.size() ||
            x->Attributes.size() != y->Attributes.size())
            return false;
        for (size_t i = 0; i < x->Attributes.size(); ++i)
            if (x->Attributes[i]->Name != y->Attributes[i]->Name ||
                x->Attributes[i]->Value != y->Attributes[i]->Value)
                return false;
        for (size_t i = 0; i < x->Tags.size(); ++i) {
            if (x->Tags[i]->Parent != x || y->Tags[i]->Parent != y) return false;
            pending.emplace_back(x->Tags[i].get(), y->Tags[i].get());
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    TKelParser parser;
    parser.LoadFromStream(stream);

    TKelXMLTag copy;
    copy.Assign(&parser);
    parser.BuildTags();
    if (!SameTree(parser, copy)) __builtin_trap();
    return 0;
}
