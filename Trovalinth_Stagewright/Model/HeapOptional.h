#pragma once
// The optional holders of the editor's element nodes: HeapOptional (a value on the heap, deep copies)
// for the node's own records, SharedOptional for what the nodes made from one definition share, and
// HeapText for the texts few nodes have.

#include "Trovalinth/Structs/heapoptional.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace stagewright {

using trovalinth::HeapOptional;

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

// A text that most holders leave empty, kept on the heap: it reads as a std::string (empty when none
// was given) and costs one pointer while it is empty.
class HeapText {
public:
    HeapText() = default;
    HeapText(const HeapText& other) { *this = other.get(); }
    HeapText(HeapText&&) noexcept = default;
    HeapText& operator=(const HeapText& other) { return *this = other.get(); }
    HeapText& operator=(HeapText&&) noexcept = default;
    HeapText& operator=(std::string text) {
        if (text.empty())
            value_.reset();
        else if (value_)
            *value_ = std::move(text);
        else
            value_ = std::make_unique<std::string>(std::move(text));
        return *this;
    }

    const std::string& get() const {
        static const std::string none;
        return value_ ? *value_ : none;
    }
    operator const std::string&() const { return get(); }
    bool empty() const { return value_ == nullptr; }

    friend bool operator==(const HeapText& a, std::string_view b) { return std::string_view(a.get()) == b; }

private:
    std::unique_ptr<std::string> value_;
};

} // namespace stagewright
