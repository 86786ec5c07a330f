#pragma once
// An optional value kept on the heap: it reads and writes like std::optional<T> (a value semantic,
// copies are deep), but an empty one costs one pointer instead of the whole record. The editor's
// element nodes carry a dozen optional records of which each node uses two or three, so in a level of
// many elements the empty ones would otherwise be most of its memory.

#include "platform/plist/fields.h"

#include <memory>
#include <optional>
#include <utility>

namespace stagewright {

template <class T> class HeapOptional {
public:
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

// An optional value that copies share and nobody changes: it reads like a const std::optional<T>, and
// assigning another value replaces what this holder refers to without touching what other holders see.
// The element nodes made from one workspace definition hold it once between them.
template <class T> class SharedOptional {
public:
    SharedOptional() = default;
    SharedOptional(std::nullopt_t) {}
    SharedOptional(std::shared_ptr<const T> value) : value_(std::move(value)) {}
    SharedOptional(const T& value) : value_(std::make_shared<const T>(value)) {}
    SharedOptional(T&& value) : value_(std::make_shared<const T>(std::move(value))) {}
    SharedOptional(const std::optional<T>& value) {
        if (value) value_ = std::make_shared<const T>(*value);
    }

    bool has_value() const { return value_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_.get(); }
    void reset() { value_.reset(); }

private:
    std::shared_ptr<const T> value_;
};

} // namespace stagewright

// Generic record code (walking ids, images, fields) treats it as the optional it stands for.
namespace platform::plist {
template <class T> struct IsOptional<stagewright::HeapOptional<T>> : std::true_type {};
} // namespace platform::plist
