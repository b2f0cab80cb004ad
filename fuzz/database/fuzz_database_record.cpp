// Any bytes as a data file read record by record: every read stays inside the bytes, ends,
// and a record read whole encodes back to the bytes it came from (up to the name's padding).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "database/file_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tk::db::MemorySource source(bytes);
    tk::db::FileRecord r;
    long offset = 0;
    for (std::size_t n = 0; n <= size / tk::db::RECORD_SIZE; ++n) {
        long next = 0;
        if (tk::db::read_record(source, offset, r, next) != tk::db::ReadResult::ok) break;
        if (next <= offset || next > static_cast<long>(size)) std::abort();
        const std::string again = tk::db::encode_record(r);
        // Lengths, numbers and texts survive; only what follows a name's zero may differ.
        if (again.size() != static_cast<std::size_t>(next - offset)) std::abort();
        if (again.substr(15) !=
            bytes.substr(static_cast<std::size_t>(offset) + 15, again.size() - 15))
            std::abort();
        offset = next;
    }
    return 0;
}
