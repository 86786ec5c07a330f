/*
 * Decides whether a watched value changed. The primary template uses operator==. The
 * specializations for floating point, vector, optional, pair, tuple, map and the three platform
 * geometry types compare part by part through sameValue, so the NaN rule holds at any depth, such
 * as for a NaN inside an optional inside a vector.
 */
#pragma once
// "Has this value changed?" as the commit engine asks it: exact equality, element by element for
// lists, with one exception: two NaNs are the same value (a field that is not a number must not count
// as changing on every pass).

#include "platform/geometry/geometry.h"

#include <cmath>
#include <concepts>
#include <cstddef>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace stagewright {

template <class T> struct ValueEquality {
    static bool same(const T& a, const T& b) { return a == b; }
};

// This is the single entry point, and every specialization calls back into it for its parts, so
// each nested type gets its own rule.
template <class T> bool sameValue(const T& a, const T& b) {
    return ValueEquality<T>::same(a, b);
}

template <std::floating_point F> struct ValueEquality<F> {
    // NaN == NaN is false, hence the isnan clause; 0.0 and -0.0 compare equal through ==.
    static bool same(F a, F b) { return a == b || (std::isnan(a) && std::isnan(b)); }
};

template <class T, class A> struct ValueEquality<std::vector<T, A>> {
    static bool same(const std::vector<T, A>& a, const std::vector<T, A>& b) {
        // Different sizes differ at once; otherwise the first differing element decides.
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!sameValue(a[i], b[i])) return false;
        return true;
    }
};

template <class T> struct ValueEquality<std::optional<T>> {
    static bool same(const std::optional<T>& a, const std::optional<T>& b) {
        // Two empty optionals count as the same and one empty as a change; the values are compared
        // only when both are present.
        if (a.has_value() != b.has_value()) return false;
        return !a || sameValue(*a, *b);
    }
};

template <class A, class B> struct ValueEquality<std::pair<A, B>> {
    static bool same(const std::pair<A, B>& a, const std::pair<A, B>& b) {
        return sameValue(a.first, b.first) && sameValue(a.second, b.second);
    }
};

template <class... T> struct ValueEquality<std::tuple<T...>> {
    static bool same(const std::tuple<T...>& a, const std::tuple<T...>& b) {
        return [&]<size_t... I>(std::index_sequence<I...>) {
            // The fold stops at the first differing element; an empty tuple is always the same.
            return (sameValue(std::get<I>(a), std::get<I>(b)) && ...);
        }
        (std::index_sequence_for<T...>{});
    }
};

template <class K, class V, class C, class A> struct ValueEquality<std::map<K, V, C, A>> {
    static bool same(const std::map<K, V, C, A>& a, const std::map<K, V, C, A>& b) {
        if (a.size() != b.size()) return false;
        // With equal sizes and both maps kept in key order, the two iterators walk in step, so j
        // never passes b's end.
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
            if (!sameValue(i->first, j->first) || !sameValue(i->second, j->second)) return false;
        return true;
    }
};

template <> struct ValueEquality<platform::CGPoint> {
    // Coordinates go through sameValue, so a point with NaN components does not count as changing
    // on every pass; the size and vector cases below work the same way.
    static bool same(const platform::CGPoint& a, const platform::CGPoint& b) {
        return sameValue(a.x, b.x) && sameValue(a.y, b.y);
    }
};
template <> struct ValueEquality<platform::CGSize> {
    static bool same(const platform::CGSize& a, const platform::CGSize& b) {
        return sameValue(a.width, b.width) && sameValue(a.height, b.height);
    }
};
template <> struct ValueEquality<platform::CGVector> {
    static bool same(const platform::CGVector& a, const platform::CGVector& b) {
        return sameValue(a.dx, b.dx) && sameValue(a.dy, b.dy);
    }
};

} // namespace stagewright
