// Arbitrary bytes as an archive whose FILE_ID.DIZ is looked for, from memory and from a file
// (in memory, never on a disk): the description is whole text within its bounds.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/description.h"

namespace {

void check(const tk::ArchiveDescription& d) {
    if (d.text.size() > 512) __builtin_trap();
    for (char c : d.text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) __builtin_trap();
    if (d.result != tk::ArchiveDescription::Result::found && !d.text.empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    check(tk::archive_description(tk::MemorySource(bytes), 512));
    const int fd = memfd_create("fuzz-description", 0);
    if (fd < 0) return 0;
    if (write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()))
        check(tk::archive_description(tk::FileSource(fd), 512));
    close(fd);
    return 0;
}
