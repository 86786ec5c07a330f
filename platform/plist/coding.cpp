/*
 * Implements the out-of-line parts of property-list coding: text equality and hashing under
 * canonical decomposition, the decoder's key-path error text, signed integer reading, and the
 * UUID, point and size codings. Points and sizes share one pair reader that borrows a scratch
 * element list from the decoder, so nested reads reuse a list per depth.
 */
#include "platform/plist/coding.h"

#include <QString>

namespace platform::plist {

namespace {

bool isASCII(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

std::string decomposed(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()))
        .normalized(QString::NormalizationForm_D)
        .toStdString();
}

template <class Pair> Value pairValue(double first, double second) {
    Value array = Value::array();
    array.append(Value::real(first));
    array.append(Value::real(second));
    return array;
}

bool readPair(Node n, double& first, double& second, Decoder& d) {
    if (n.type() != Type::Array) return d.wrongForm("an array of two numbers", n);
    auto lease = d.elements();
    std::vector<Node>& items = lease.items();
    n.elements(items);
    if (items.size() != 2)
        return d.fail("expected an array of two numbers, found " + std::to_string(items.size()));
    for (size_t i = 0; i < 2; ++i) {
        auto v = items[i].number();
        if (!v) {
            // The index is pushed only while reporting, so the message names the bad element, such
            // as position[1].
            d.pushIndex(i);
            const bool ok = d.wrongForm("a number", items[i]);
            d.pop();
            return ok;
        }
        (i == 0 ? first : second) = *v;
    }
    return true;
}

} // namespace

bool textEqual(std::string_view a, std::string_view b) {
    if (a == b) return true;
    // Two different pure-ASCII texts cannot become equal under decomposition, so the Qt
    // normalization is skipped.
    if (isASCII(a) && isASCII(b)) return false;
    return decomposed(a) == decomposed(b);
}

size_t textHash(std::string_view text) {
    // ASCII text is unchanged by decomposition, so hashing it directly agrees with the decomposed
    // hash that textEqual implies.
    if (isASCII(text)) return std::hash<std::string_view>{}(text);
    return std::hash<std::string>{}(decomposed(text));
}

std::string Decoder::path() const {
    std::string out;
    for (const Step& step : path_) {
        // Keys join with dots and indices append in brackets: the steps levels, index 2, settings
        // give levels[2].settings.
        if (step.key) {
            if (!out.empty()) out += '.';
            out += step.key;
        } else {
            out += '[' + std::to_string(step.index) + ']';
        }
    }
    return out;
}

bool Decoder::fail(std::string_view message) {
    // Only the first failure is kept, so outer callers that fail afterwards leave the innermost
    // message and its path in place.
    if (error_.empty()) {
        const std::string where = path();
        error_ = where.empty() ? std::string(message) : where + ": " + std::string(message);
    }
    return false;
}

bool Decoder::wrongForm(std::string_view expected, Node found) {
    return fail("expected " + std::string(expected) + ", found " + std::string(describe(found.type())));
}

bool decodeInteger(Node n, int64_t& out, Decoder& d) {
    if (auto v = n.integer()) {
        out = *v;
        return true;
    }
    // A value that fits only as unsigned exceeds int64_t, so it is reported with its number rather
    // than as a wrong form.
    if (auto v = n.unsignedInteger()) return d.fail("integer out of range " + std::to_string(*v));
    return d.wrongForm("an integer", n);
}

bool Coding<UUID>::decode(Node n, UUID& out, Decoder& d) {
    auto s = n.string();
    if (!s) return d.wrongForm("a UUID string", n);
    auto id = UUID::fromString(*s);
    if (!id) return d.fail("invalid UUID text \"" + std::string(*s) + "\"");
    out = *id;
    return true;
}

Value Coding<CGPoint>::encode(const CGPoint& v) {
    return pairValue<CGPoint>(v.x, v.y);
}
bool Coding<CGPoint>::decode(Node n, CGPoint& out, Decoder& d) {
    return readPair(n, out.x, out.y, d);
}

Value Coding<CGSize>::encode(const CGSize& v) {
    return pairValue<CGSize>(v.width, v.height);
}
bool Coding<CGSize>::decode(Node n, CGSize& out, Decoder& d) {
    return readPair(n, out.width, out.height, d);
}

} // namespace platform::plist
