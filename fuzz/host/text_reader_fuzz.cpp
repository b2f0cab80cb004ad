// Any bytes read as text: the lines, put back together with the line ends taken out, give
// the file again, and writing them as text and reading that gives the same lines; taking
// the lines off the bytes in memory gives the same lines as well.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/files/folder_names.h"
#include "host/files/text_file.h"

namespace {

// One file reused for every input, removed when the fuzzer ends.
class ScratchFile {
  public:
    ScratchFile() {
        char tmpl[] = "/tmp/tk-fuzz-text-XXXXXX";
        int fd = ::mkstemp(tmpl);
        if (fd >= 0) ::close(fd);
        path_ = tmpl;
    }
    ~ScratchFile() { ::unlink(path_.c_str()); }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

const std::string& scratch_file() {
    static ScratchFile file;
    return file.path();
}

std::vector<std::string> read_all(const std::string& path) {
    tk::host::TextReader reader;
    std::vector<std::string> lines;
    if (!reader.open(path)) std::abort();
    std::string line;
    while (reader.read_line(line))
        lines.push_back(line);
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = scratch_file();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    } else {
        return 0;
    }
    const std::vector<std::string> lines = read_all(path);

    // Lines taken off bytes in memory are the lines the reader gives.
    std::vector<std::string> in_memory;
    std::string_view rest = bytes, line;
    while (tk::host::next_text_line(rest, line))
        in_memory.emplace_back(line);
    if (in_memory != lines) std::abort();

    std::string joined;
    std::string rewritten;
    for (const std::string& l : lines) {
        if (l.find('\n') != std::string::npos) std::abort();
        joined += l;
        rewritten += l + "\n";
    }
    std::string stripped;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') continue;
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        stripped += bytes[i];
    }
    if (joined != stripped) std::abort();

    tk::host::TextWriter writer;
    if (!writer.open(path) || !writer.write(rewritten) || !writer.close()) std::abort();
    if (read_all(path) != lines) std::abort();
    return 0;
}
