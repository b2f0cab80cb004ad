// One entry of the files database: 64 fixed bytes (little-endian, at fixed offsets) and
// three texts after them (description, alternate path, uploader), without terminators.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tk::db {

constexpr std::size_t RECORD_SIZE = 64;
constexpr std::size_t RECORD_NAME_FIELD = 13;  // 12 characters and a zero
constexpr std::size_t RECORD_NAME_MAX = 12;
constexpr std::size_t RECORD_RESERVED_SIZE = 20;

// Record flags (offset 24).
constexpr std::uint16_t REC_FILE = 0x0001;
constexpr std::uint16_t REC_COMMENT = 0x0002;
constexpr std::uint16_t REC_CTRL = 0x0004;
constexpr std::uint16_t REC_ORPHAN = 0x0008;
constexpr std::uint16_t REC_MISSING = 0x0010;
constexpr std::uint16_t REC_WILDCARD = 0x0020;
constexpr std::uint16_t REC_MATCH = 0x0040;
constexpr std::uint16_t REC_END = 0x0080;
constexpr std::uint16_t REC_TAGGED = 0x0100;

// Area number of a data file's end record.
constexpr std::int16_t END_RECORD_AREA = -2;

struct FileRecord {
    std::int16_t area = 0;          // 0
    std::string name;               // 2, 13 bytes zero-terminated
    std::uint8_t privilege = 0;     // 15
    std::uint32_t size = 0;         // 16
    std::uint16_t file_date = 0;    // 20
    std::uint16_t file_time = 0;    // 22
    std::uint16_t flags = 0;        // 24
    std::uint32_t locks = 0;        // 26
    std::uint16_t upload_date = 0;  // 30
    std::uint16_t upload_time = 0;  // 32
    std::int16_t downloads = 0;     // 34
    // 36, 38, 39: the text lengths, taken from the texts when encoding
    std::uint32_t link = 0;                                          // 40
    std::string reserved = std::string(RECORD_RESERVED_SIZE, '\0');  // 44
    std::string description;
    std::string alternate_path;
    std::string uploader;

    [[nodiscard]] bool has(std::uint16_t bits) const { return (flags & bits) != 0; }
};

// The lengths the head says follow it. A negative description length is kept as read so
// the reader can refuse it.
struct RecordTextLengths {
    int description = 0;
    int alternate_path = 0;
    int uploader = 0;
    long total() const { return long(description) + alternate_path + uploader; }
};

// The 64 head bytes; text lengths from the texts (a description is cut to 32767 bytes, the
// other two to 255).
std::string encode_record_head(const FileRecord& record);
// The head and the three texts, as the record lies in a file.
std::string encode_record(const FileRecord& record);
// Reads the numeric fields, name, link and reserved bytes from 64 bytes (fewer count as
// zeros); texts are left alone.
RecordTextLengths decode_record_head(std::string_view head, FileRecord& record);
// Cuts the texts to what their length fields can hold (what encode writes).
void clamp_record_texts(FileRecord& record);

// Where records are read from: a file or bytes in memory.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Reads up to `count` bytes at `offset`; fewer only at the end. -1 on failure.
    virtual long read_at(void* buffer, std::size_t count, long offset) = 0;
    virtual long length() const = 0;
};

class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    long read_at(void* buffer, std::size_t count, long offset) override;
    long length() const override { return static_cast<long>(bytes_.size()); }

  private:
    std::string_view bytes_;
};

// A file handle read through a window, so that reading records one after the other costs
// one system call per window. The length is taken once, when the source is made, or set.
class FileSource final : public ByteSource {
  public:
    explicit FileSource(int handle);
    long read_at(void* buffer, std::size_t count, long offset) override;
    long length() const override { return length_; }
    void set_length(long length) {
        length_ = length;
        forget();
    }
    // Drops the window (after the file was written through another path).
    void forget() { window_.clear(), window_start_ = -1; }
    int handle() const { return handle_; }

  private:
    int handle_;
    long length_ = 0;
    std::string window_;
    long window_start_ = -1;
};

enum class ReadResult {
    ok,
    end,         // no bytes at the offset: end of file
    short_head,  // fewer than 64 bytes
    bad_texts,   // a text length that is negative or runs past the end of the file
    failed,      // the read itself failed (errno set)
};

// Reads the record at `offset`; on ok `next` is the offset after its texts.
ReadResult read_record(ByteSource& source, long offset, FileRecord& record, long& next);

}  // namespace tk::db
