// Checked memory: allocations that never fail (running out ends the program with exit code
// 1) and the heap checks of the DOS program, which this platform's allocator answers as sound.
#pragma once
#include <cstddef>

#include "text/assertion.h"

namespace tk {

// Memory that never fails: running out ends the run (ProgramEnd) with exit code 1.
void* checked_alloc(std::size_t size);
void checked_free(void* block);

enum class HeapStatus { fine, empty, end_reached, bad_start, bad_node, bad_pointer, unknown };
// The heap's consistency; this platform's allocator has no check, so the heap is sound.
HeapStatus heap_status();
// Fills the free heap with zeros where the allocator can, and says how the heap is.
HeapStatus heap_fill_zero();
void heap_check();
void heap_report(HeapStatus status);

}  // namespace tk
