#pragma once
// The optional holders of the editor's element nodes: HeapOptional (a value on the heap, deep copies)
// for the node's own records, and SharedOptional for what the nodes made from one definition share.

#include "Trovalinth/Structs/heapoptional.h"

#include <memory>
#include <optional>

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

} // namespace stagewright
