// The browser store's text: WebStore::decode takes any text (dropping the values it cannot read) or
// refuses it with a reason; what it takes, written back with encode, must decode to the same keys and values (bit for bit). A crash,
// a sanitizer report or a store that does not come back the same is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/platform/web/web_store.h"
#include "engine/store/store.h"

namespace {

bool same(const lt::StoreValue& a, const lt::StoreValue& b) {
    if (a.type != b.type) return false;
    if (a.type == lt::StoreType::integer) return a.i == b.i;
    return std::memcmp(&a.f, &b.f, sizeof a.f) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lt;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string why;
    const auto decoded = WebStore::decode(text, &why);
    if (!decoded) return 0;
    Store first;
    for (const auto& [key, value] : decoded->rows) first.load(key, value);
    const std::string written = WebStore::encode(first);
    const auto again = WebStore::decode(written, &why);
    if (!again) {
        std::fprintf(stderr, "the store's own text is refused (%s): %s\n", why.c_str(), written.c_str());
        std::abort();
    }
    Store second;
    for (const auto& [key, value] : again->rows) second.load(key, value);
    if (!again->dropped.empty()) {
        std::fprintf(stderr, "the store's own text loses a key (%s): %s\n", again->dropped.front().c_str(), written.c_str());
        std::abort();
    }
    const auto a = first.sorted(), b = second.sorted();
    bool equal = a.size() == b.size();
    for (std::size_t i = 0; equal && i < a.size(); ++i) equal = a[i].first == b[i].first && same(a[i].second, b[i].second);
    if (!equal) {
        std::fprintf(stderr, "the store does not come back the same through its text: %s\n", written.c_str());
        std::abort();
    }
    return 0;
}
