// Feeds arbitrary bytes to one archive reader (chosen when the harness is built): the walk
// the viewer lists, and the archive-date scan with the format's first byte in front.
#include <cstddef>
#include <cstdint>
#include <string>

#include "editor/archive_date.h"
#include "editor/archive_walkers.h"

namespace {

class Touch : public tk::MemberVisitor {
  public:
    void begin() override { ++begins; }
    bool member(const tk::ArchiveMember& m) override {
        sum += static_cast<std::uint64_t>(m.length) + static_cast<std::uint64_t>(m.size) + m.date +
               m.time + m.crc + m.name.size() + m.method.size();
        if (m.name.size() > tk::ARCHIVE_NAME_MAX) __builtin_trap();
        return ++members < 100000;
    }
    int begins = 0;
    std::uint64_t members = 0;
    std::uint64_t sum = 0;
};

#if defined(TK_ARCHIVE_ARC)
constexpr char FIRST = 0x1A;
tk::Walk walk(const tk::ByteSource& s, tk::MemberVisitor& v) {
    return tk::walk_arc(s, 11, v);
}
#elif defined(TK_ARCHIVE_ZOO)
constexpr char FIRST = 'Z';
tk::Walk walk(const tk::ByteSource& s, tk::MemberVisitor& v) {
    return tk::walk_zoo(s, v);
}
#elif defined(TK_ARCHIVE_ZIP)
constexpr char FIRST = 'P';
tk::Walk walk(const tk::ByteSource& s, tk::MemberVisitor& v) {
    return tk::walk_zip(s, v);
}
#elif defined(TK_ARCHIVE_LHARC)
constexpr char FIRST = '!';
tk::Walk walk(const tk::ByteSource& s, tk::MemberVisitor& v) {
    return tk::walk_lharc(s, v);
}
#elif defined(TK_ARCHIVE_ARJ)
constexpr char FIRST = '`';
tk::Walk walk(const tk::ByteSource& s, tk::MemberVisitor& v) {
    return tk::walk_arj(s, v);
}
#else  // DWC: the date scan reads such a file as LHARC
constexpr char FIRST = 'X';
tk::Walk walk(const tk::ByteSource& s, tk::MemberVisitor& v) {
    return tk::walk_dwc(s, v);
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Touch t;
    walk(tk::MemorySource(bytes), t);
    if (t.begins > 1) __builtin_trap();
    if (t.members >= 100000) __builtin_trap();  // more members than the bytes can hold
    std::string dated = bytes;
    if (!dated.empty()) dated[0] = FIRST;
    tk::host::DosStamp s;
    tk::newest_member_stamp(tk::MemorySource(dated), s);
    return 0;
}
