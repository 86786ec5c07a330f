#include "platform/foundation/memory.h"

#include "platform/foundation/scheduler.h"

#include <cstdint>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define PLATFORM_SANITIZED_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PLATFORM_SANITIZED_HEAP 1
#endif

#if defined(__GLIBC__) && !defined(PLATFORM_SANITIZED_HEAP)
#include <malloc.h>
#include <sys/mman.h>
#define PLATFORM_HEAP_SETUP 1
#endif

namespace platform {

#ifdef PLATFORM_HEAP_SETUP
namespace {

constexpr size_t kReserve = size_t(1) << 30; // address space: pages are taken only as they are used
constexpr size_t kHugePage = size_t(2) << 20;
constexpr int kMappedBlocks = 65536; // the C library's own limit on blocks of their own pages

} // namespace

void prepareHeap() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    // The reserve, and the block that follows it, come from the top of the heap.
    mallopt(M_MMAP_MAX, 0);
    void* reserve = std::malloc(kReserve);
    void* fence = nullptr;
    if (reserve) {
        // A block larger than all the free ones can only come from the top, right after the reserve.
        // Shrunk in place, it stays there: the reserve, once free, never joins the top, which the
        // allocator gives back to the system whenever it grows large.
        const struct mallinfo2 info = mallinfo2();
        fence = std::malloc(info.fordblks - info.keepcost + 4096);
        if (fence) fence = std::realloc(fence, 1); // (kept for the life of the process)
    }
    mallopt(M_MMAP_MAX, kMappedBlocks);
    if (!reserve) return;
    const auto start = reinterpret_cast<uintptr_t>(reserve);
    const uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (start + kReserve) & ~(kHugePage - 1);
    if (fence && reinterpret_cast<uintptr_t>(fence) > start && end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    else
        std::free(fence); // (the reserve then joins the top and is given back at once)
    std::free(reserve);
}

void releaseFreeMemory() {
    malloc_trim(0);
}

#else

void prepareHeap() {}
void releaseFreeMemory() {}

#endif

namespace {
constexpr double kReleaseDelay = 5; // seconds
uint64_t releasesAsked = 0;         // releases asked for, or called off, so far
} // namespace

void releaseFreeMemorySoon() {
    // A job finding that another release was asked for, or one called off, since it was does nothing.
    // (No job is cancelled: its token would name nothing, or another job, once the scheduler that
    // made it is replaced, as tests do.)
    const uint64_t asked = ++releasesAsked;
    scheduler().after(kReleaseDelay, [asked] {
        if (asked == releasesAsked) releaseFreeMemory();
    });
}

void keepFreeMemory() {
    ++releasesAsked;
}

} // namespace platform
