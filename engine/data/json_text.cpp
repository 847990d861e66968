// Bounded JSON reading with positions in every message.
#include "engine/data/json_text.h"

#include <vector>

#include "engine/core/text.h"

namespace lt {

namespace {

using json = nlohmann::json;

// Builds the document from the parser's events, so that a fault carries the parser's position
// (nlohmann's own builder throws number overflows without one) and nothing is thrown.
class DocumentBuilder final : public nlohmann::json_sax<json> {
public:
    explicit DocumentBuilder(int max_depth) : max_depth_(max_depth) {}

    bool null() override { return add(nullptr); }
    bool boolean(bool v) override { return add(v); }
    bool number_integer(number_integer_t v) override { return add(v); }
    bool number_unsigned(number_unsigned_t v) override { return add(v); }
    bool number_float(number_float_t v, const string_t&) override { return add(v); }
    bool string(string_t& v) override { return add(std::move(v)); }
    bool binary(binary_t& v) override { return add(json::binary(std::move(v))); }
    bool start_object(std::size_t) override { return open(json::value_t::object); }
    bool key(string_t& k) override {
        member_ = &(*open_.back())[k];
        return true;
    }
    bool end_object() override {
        open_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return open(json::value_t::array); }
    bool end_array() override {
        open_.pop_back();
        return true;
    }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) override {
        failed_ = true;
        position_ = position;
        token_ = token;
        id_ = e.id;
        what_ = e.what();
        return false;
    }

    json root;
    bool failed_ = false;
    bool too_deep_ = false;
    std::size_t position_ = 0;
    std::string token_;
    int id_ = 0;
    std::string what_;

private:
    template <class V>
    json* place(V&& v) {
        if (open_.empty()) {
            root = json(std::forward<V>(v));
            return &root;
        }
        json& parent = *open_.back();
        if (parent.is_array()) {
            parent.emplace_back(std::forward<V>(v));
            return &parent.back();
        }
        *member_ = json(std::forward<V>(v));
        return member_;
    }
    template <class V>
    bool add(V&& v) {
        place(std::forward<V>(v));
        return true;
    }
    bool open(json::value_t kind) {
        // The text was measured before parsing; this only guards a text the measure misread.
        if (static_cast<int>(open_.size()) >= max_depth_) {
            too_deep_ = true;
            return false;
        }
        open_.push_back(place(json(kind)));
        return true;
    }

    int max_depth_;
    std::vector<json*> open_;  // the arrays and objects being filled, outermost first
    json* member_ = nullptr;   // the object member the next value goes to
};

// Where the text first goes deeper than the limit, or npos.
std::size_t too_deep_at(const std::string& text, int max_depth) {
    int depth = 0;
    bool in_string = false, escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max_depth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string::npos;
}

std::string size_text(std::size_t bytes) {
    if (bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

std::optional<json> parse_json_text(const std::string& file, const std::string& text, std::string* error,
                                    const JsonLimits& limits) {
    auto fail = [&](std::string message) -> std::optional<json> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    if (text.size() > limits.max_bytes)
        return fail(file + ": " + std::to_string(text.size()) + " bytes, more than the " + size_text(limits.max_bytes) +
                    " a file may hold");
    if (const std::size_t at = too_deep_at(text, limits.max_depth); at != std::string::npos)
        return fail(text_position(file, text, at) + ": arrays and objects nested deeper than " +
                    std::to_string(limits.max_depth) + " levels");
    DocumentBuilder builder(limits.max_depth);
    json::sax_parse(text, &builder);
    if (builder.too_deep_)
        return fail(file + ": arrays and objects nested deeper than " + std::to_string(limits.max_depth) + " levels");
    if (builder.failed_) {
        if (builder.id_ == 406) {
            // A number too large for a double; the position is just past it.
            const std::size_t start =
                builder.position_ >= builder.token_.size() ? builder.position_ - builder.token_.size() : 0;
            std::string token = builder.token_;
            if (token.size() > 40) token = token.substr(0, 37) + "...";
            return fail(text_position(file, text, start) + ": malformed JSON: the number " + token +
                        " is out of range (beyond about 1.8e308)");
        }
        std::string what = builder.what_;
        // nlohmann's text reads "[json.exception.parse_error.101] parse error at line 3, column 14:
        // syntax error ..."; the position is given in our own form instead.
        if (auto p = what.find("parse error"); p != std::string::npos) what = what.substr(p);
        if (auto p = what.find(": "); what.rfind("parse error at", 0) == 0 && p != std::string::npos)
            what = what.substr(p + 2);
        return fail(text_position(file, text, builder.position_ == 0 ? 0 : builder.position_ - 1) +
                    ": malformed JSON: " + what);
    }
    return std::move(builder.root);
}

}  // namespace lt
