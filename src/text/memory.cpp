/*
 * Wraps malloc and free so that both first ask for the heap's status and print a complaint if it
 * is bad. heap_status answers fine, so these checks print nothing; only heap_report, whose caller
 * supplies the status, can reach a text.
 */
#include "text/memory.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/program_end.h"

namespace tk {

HeapStatus heap_status() {
    return HeapStatus::fine;
}

HeapStatus heap_fill_zero() {
    return heap_status();
}

namespace {

// Complaints by heap status (in the order of HeapStatus); null for a sound heap.
constexpr const char* kCheckComplaints[] = {
    nullptr,
    nullptr,
    nullptr,
    "\nMalloc1 ERROR Bad Start",
    "\nMalloc1 ERROR Bad Node",
    "\nMalloc1 ERROR - bad pointer to heap",
    "\nMalloc1 ERROR - unknown return from heapchk",
};
constexpr const char* kReportComplaints[] = {
    nullptr,
    nullptr,
    nullptr,
    "ERROR - bad start of heap\n",
    "ERROR - bad node in heap\n",
    "ERROR - bad pointer to heap\n",
    "ERROR - unknown return from heapchk\n",
};

// The status indexes the table unchecked, so both tables must keep the enum's order: bad_start is
// 3 and picks the fourth entry.
void complain(const char* const (&complaints)[7], HeapStatus status) {
    if (const char* text = complaints[static_cast<int>(status)]) std::fputs(text, stdout);
}

}  // namespace

void heap_check() {
    complain(kCheckComplaints, heap_status());
}

void heap_report(HeapStatus status) {
    complain(kReportComplaints, status);
}

void* checked_alloc(std::size_t size) {
    heap_check();
    // malloc(0) may return null, which would pass for exhausted memory below.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) end_run(EXIT_NO_MEMORY);
    return block;
}

void checked_free(void* block) {
    TK_ASSERT(block != NULL, "ml_mem");
    heap_check();
    std::free(block);
}

}  // namespace tk
