// Feeds arbitrary bytes to one archive reader (chosen when the harness is built), from
// memory and from a file: the walk the viewer lists, then the reader choice and the
// archive-date scan with the format's first byte in front.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/dispatch.h"
#include "archive/walkers.h"

namespace {

class Touch : public tk::MemberVisitor {
  public:
    void begin() override { ++begins; }
    bool member(const tk::ArchiveMember& m) override {
        sum += static_cast<std::uint64_t>(m.length) + static_cast<std::uint64_t>(m.size) + m.date +
               m.time + m.crc + m.name.size() + m.method.size();
        if (m.name.size() > tk::ARCHIVE_NAME_MAX) __builtin_trap();
        if (m.second > 59) __builtin_trap();
        return ++members < 100000;
    }
    int begins = 0;
    std::uint64_t members = 0;
    std::uint64_t sum = 0;
};

#if defined(TK_ARCHIVE_ARC)
constexpr char FIRST = 0x1A;
constexpr tk::ArchiveFormat FORMAT = tk::ArchiveFormat::arc;
#elif defined(TK_ARCHIVE_ZOO)
constexpr char FIRST = 'Z';
constexpr tk::ArchiveFormat FORMAT = tk::ArchiveFormat::zoo;
#elif defined(TK_ARCHIVE_ZIP)
constexpr char FIRST = 'P';
constexpr tk::ArchiveFormat FORMAT = tk::ArchiveFormat::zip;
#elif defined(TK_ARCHIVE_LHARC)
constexpr char FIRST = '!';
constexpr tk::ArchiveFormat FORMAT = tk::ArchiveFormat::lharc;
#elif defined(TK_ARCHIVE_ARJ)
constexpr char FIRST = '`';
constexpr tk::ArchiveFormat FORMAT = tk::ArchiveFormat::arj;
#elif defined(TK_ARCHIVE_MODERN)
constexpr char FIRST = '7';
constexpr tk::ArchiveFormat FORMAT = tk::ArchiveFormat::modern;
#else  // DWC: tried after LHARC
constexpr char FIRST = 'X';
constexpr tk::ArchiveFormat FORMAT = tk::ArchiveFormat::dwc;
#endif

void walk(const tk::ByteSource& src) {
    Touch t;
    tk::walk_archive(src, FORMAT, t);
    if (t.begins > 1) __builtin_trap();
    if (t.members >= 100000) __builtin_trap();  // more members than the bytes can hold
}

// The same bytes as a file (in memory, never on a disk).
int file_of(const std::string& bytes) {
    const int fd = memfd_create("fuzz-archive", 0);
    if (fd < 0) return -1;
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    walk(tk::MemorySource(bytes));
    if (const int fd = file_of(bytes); fd >= 0) {
        walk(tk::FileSource(fd));
        close(fd);
    }
    std::string dated = bytes;
    if (!dated.empty()) dated[0] = FIRST;
    tk::host::DosStamp s;
    (void)tk::newest_member_stamp(tk::MemorySource(dated), s);  // any outcome: no crash
    return 0;
}
