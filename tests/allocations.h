#pragma once
// The bytes allocated while a call runs, counted through AddressSanitizer's allocation hooks: all the
// memory the call took, at least as much as it held at any one time. Nothing when the tests are
// built without AddressSanitizer.

#include <atomic>
#include <cstddef>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (GCC installs no header that declares it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onAllocate)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
#endif

namespace allocations {

#if defined(__SANITIZE_ADDRESS__)
inline std::atomic<bool> counting{false};
inline std::atomic<size_t> counted{0};

inline void onAllocate(const volatile void*, size_t size) {
    if (counting.load(std::memory_order_relaxed)) counted.fetch_add(size, std::memory_order_relaxed);
}
inline void onFree(const volatile void*) {}

template <class F> std::optional<size_t> during(F&& call) {
    // The sanitizer takes a few pairs of hooks at most: these are installed once.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(onAllocate, onFree) != 0;
    if (!installed) {
        call();
        return std::nullopt;
    }
    counted = 0;
    counting = true;
    call();
    counting = false;
    return counted.load();
}
#else
template <class F> std::optional<size_t> during(F&& call) {
    call();
    return std::nullopt;
}
#endif

} // namespace allocations
