#pragma once
// An optional value kept on the heap: it reads and writes like std::optional<T> (a value semantic,
// copies are deep), but an empty one costs one pointer instead of the whole record. Records carry it
// for their large parts that most elements leave out (an obstacle's animation, physics and rotation),
// and the editor's element nodes for the dozen records of which each node uses two or three, so that
// in a level of many elements the empty ones are not most of its memory.

#include "platform/plist/fields.h"

#include <memory>
#include <optional>
#include <utility>

namespace trovalinth {

template <class T> class HeapOptional {
public:
    using value_type = T;

    HeapOptional() = default;
    HeapOptional(std::nullopt_t) {}
    HeapOptional(const T& value) : value_(std::make_unique<T>(value)) {}
    HeapOptional(T&& value) : value_(std::make_unique<T>(std::move(value))) {}
    HeapOptional(const std::optional<T>& value) {
        if (value) value_ = std::make_unique<T>(*value);
    }
    HeapOptional(std::optional<T>&& value) {
        if (value) value_ = std::make_unique<T>(std::move(*value));
    }
    HeapOptional(const HeapOptional& other) { assign(other.get()); }
    HeapOptional(HeapOptional&&) noexcept = default;
    HeapOptional& operator=(const HeapOptional& other) {
        if (this != &other) assign(other.get());
        return *this;
    }
    HeapOptional& operator=(HeapOptional&&) noexcept = default;
    HeapOptional& operator=(std::nullopt_t) {
        value_.reset();
        return *this;
    }
    HeapOptional& operator=(const T& value) {
        assign(&value);
        return *this;
    }
    HeapOptional& operator=(T&& value) {
        if (value_)
            *value_ = std::move(value);
        else
            value_ = std::make_unique<T>(std::move(value));
        return *this;
    }
    HeapOptional& operator=(const std::optional<T>& value) {
        assign(value ? &*value : nullptr);
        return *this;
    }
    HeapOptional& operator=(std::optional<T>&& value) {
        if (value)
            *this = std::move(*value);
        else
            value_.reset();
        return *this;
    }

    bool has_value() const { return value_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return value_.get(); }
    const T* operator->() const { return value_.get(); }
    T& value() {
        if (!value_) throw std::bad_optional_access();
        return *value_;
    }
    const T& value() const {
        if (!value_) throw std::bad_optional_access();
        return *value_;
    }
    template <class U> T value_or(U&& fallback) const {
        return value_ ? *value_ : static_cast<T>(std::forward<U>(fallback));
    }
    void reset() { value_.reset(); }
    template <class... Args> T& emplace(Args&&... args) {
        value_ = std::make_unique<T>(std::forward<Args>(args)...);
        return *value_;
    }

    // A copy as a plain optional (for code that takes one).
    operator std::optional<T>() const { return value_ ? std::optional<T>(*value_) : std::nullopt; }

    friend bool operator==(const HeapOptional& a, const HeapOptional& b) {
        if (!a || !b) return !a && !b;
        return *a == *b;
    }
    friend bool operator==(const HeapOptional& a, std::nullopt_t) { return !a; }
    friend bool operator==(const HeapOptional& a, const std::optional<T>& b) {
        if (!a || !b) return !a && !b;
        return *a == *b;
    }
    friend bool operator==(const HeapOptional& a, const T& b) { return a && *a == b; }

private:
    const T* get() const { return value_.get(); }
    void assign(const T* value) {
        if (!value)
            value_.reset();
        else if (value_)
            *value_ = *value;
        else
            value_ = std::make_unique<T>(*value);
    }

    std::unique_ptr<T> value_;
};

} // namespace trovalinth

// Generic record code (coding, equality, hashing, walking ids, images, fields) treats it as the
// optional it stands for.
namespace platform::plist {
template <class T> struct IsOptional<trovalinth::HeapOptional<T>> : std::true_type {};
} // namespace platform::plist
