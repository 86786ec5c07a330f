#pragma once
// How the process's heap is set up for the editor's large scenes.
//
// Building a large level takes hundreds of megabytes in millions of small blocks, most of it in one go,
// and on many machines most of that time goes to the first touch of each fresh 4 KB page. The heap is
// therefore given a reserve of address space advised for huge pages (2 MB each: one first touch where
// there were 512), which the allocator hands out like any other free memory. It costs nothing until it
// is used, and blocks of every size are served from it while it lasts, so that what a grown list or
// array let go of is used again rather than given back and taken afresh. Memory left free once a level
// is closed is given back to the system.

namespace platform {

// Sets the heap up as above, once per process (later calls do nothing). Does nothing where the C
// library is not the GNU one or under a sanitizer, which keeps its own heap.
void prepareHeap();

// Gives the free pages of the heap back to the system (the reserve keeps its address space).
void releaseFreeMemory();

// Gives them back a few seconds from now, on the main thread (see scheduler()), unless asked again or
// keepFreeMemory() is called first: a level opened after another was closed uses again what that one
// let go of.
void releaseFreeMemorySoon();
void keepFreeMemory();

} // namespace platform
