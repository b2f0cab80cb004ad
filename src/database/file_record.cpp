/*
 * Turns records into their stored bytes and back, and reads them from memory or from a file
 * handle. read_record takes the head from a ByteSource, lets decode_record_head fill the fixed
 * fields, checks the text lengths against the source's length and only then reads and splits the
 * texts; its next offset leads to the following record. Encoding applies the same limits to the
 * lengths in the head and to the texts behind it, so the two agree. FileSource answers from the
 * length it holds, so bytes appended later stay unseen until set_length.
 */
#include "database/file_record.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/files/raw_file.h"
#include "host/little_endian.h"

namespace tk::db {

namespace {
// The length is read back as a signed 16-bit number: 32768 would return as -32768 and the record
// would be refused.
constexpr std::size_t MAX_DESCRIPTION = 32767;
constexpr std::size_t MAX_SHORT_TEXT = 255;
constexpr std::size_t WINDOW_SIZE = 64 * 1024;
}  // namespace

void clamp_record_texts(FileRecord& r) {
    if (r.description.size() > MAX_DESCRIPTION) r.description.resize(MAX_DESCRIPTION);
    if (r.alternate_path.size() > MAX_SHORT_TEXT) r.alternate_path.resize(MAX_SHORT_TEXT);
    if (r.uploader.size() > MAX_SHORT_TEXT) r.uploader.resize(MAX_SHORT_TEXT);
}

std::string encode_record_head(const FileRecord& r) {
    std::string b(RECORD_SIZE, '\0');
    host::put_u16(b, 0, static_cast<std::uint16_t>(r.area));
    std::string_view name(r.name);
    // Twelve characters from offset 2 fill bytes 2 to 13, which leaves byte 14 for the closing
    // zero.
    host::put_text(b, 2, RECORD_NAME_FIELD, name.substr(0, RECORD_NAME_MAX));
    host::put_u8(b, 15, r.privilege);
    host::put_u32(b, 16, r.size);
    host::put_u16(b, 20, r.file_date);
    host::put_u16(b, 22, r.file_time);
    host::put_u16(b, 24, r.flags);
    host::put_u32(b, 26, r.locks);
    host::put_u16(b, 30, r.upload_date);
    host::put_u16(b, 32, r.upload_time);
    host::put_u16(b, 34, static_cast<std::uint16_t>(r.downloads));
    // Limited before the cast, which would otherwise wrap: 70000 would be stored as 4464 and the
    // next record sought in the middle of the text.
    host::put_u16(b, 36,
                  static_cast<std::uint16_t>(std::min(r.description.size(), MAX_DESCRIPTION)));
    host::put_u8(b, 38,
                 static_cast<std::uint8_t>(std::min(r.alternate_path.size(), MAX_SHORT_TEXT)));
    host::put_u8(b, 39, static_cast<std::uint8_t>(std::min(r.uploader.size(), MAX_SHORT_TEXT)));
    host::put_u32(b, 40, r.link);
    for (std::size_t i = 0; i < RECORD_RESERVED_SIZE && i < r.reserved.size(); ++i)
        b[44 + i] = r.reserved[i];
    return b;
}

std::string encode_record(const FileRecord& r) {
    std::string b = encode_record_head(r);
    b.append(r.description, 0, MAX_DESCRIPTION);
    b.append(r.alternate_path, 0, MAX_SHORT_TEXT);
    b.append(r.uploader, 0, MAX_SHORT_TEXT);
    return b;
}

RecordTextLengths decode_record_head(std::string_view head, FileRecord& r) {
    // Padding to the full size keeps every field read below inside the buffer, even when the head
    // is short.
    std::string b(RECORD_SIZE, '\0');
    std::memcpy(b.data(), head.data(), std::min(head.size(), RECORD_SIZE));
    r.area = static_cast<std::int16_t>(host::get_u16(b, 0));
    r.name = host::get_text(b, 2, RECORD_NAME_MAX);
    r.privilege = host::get_u8(b, 15);
    r.size = host::get_u32(b, 16);
    r.file_date = host::get_u16(b, 20);
    r.file_time = host::get_u16(b, 22);
    r.flags = host::get_u16(b, 24);
    r.locks = host::get_u32(b, 26);
    r.upload_date = host::get_u16(b, 30);
    r.upload_time = host::get_u16(b, 32);
    r.downloads = static_cast<std::int16_t>(host::get_u16(b, 34));
    RecordTextLengths n;
    n.description = static_cast<std::int16_t>(host::get_u16(b, 36));
    n.alternate_path = host::get_u8(b, 38);
    n.uploader = host::get_u8(b, 39);
    r.link = host::get_u32(b, 40);
    r.reserved.assign(b, 44, RECORD_RESERVED_SIZE);
    return n;
}

long MemorySource::read_at(void* buffer, std::size_t count, long offset) {
    if (offset < 0) return -1;
    if (static_cast<std::size_t>(offset) >= bytes_.size()) return 0;
    std::size_t n = std::min(count, bytes_.size() - static_cast<std::size_t>(offset));
    std::memcpy(buffer, bytes_.data() + offset, n);
    return static_cast<long>(n);
}

// The handle is not closed here and stays the caller's. When its length cannot be taken, the
// source counts as empty and reads give 0 bytes.
FileSource::FileSource(int handle) : handle_(handle) {
    length_ = host::raw_length(handle);
    if (length_ < 0) length_ = 0;
}

long FileSource::read_at(void* buffer, std::size_t count, long offset) {
    if (offset < 0) return -1;
    if (offset >= length_) return 0;
    count = std::min<std::size_t>(count, static_cast<std::size_t>(length_ - offset));
    // A read larger than the window goes straight to the file and leaves the window as it was.
    if (count > WINDOW_SIZE) return host::raw_pread(handle_, buffer, count, offset);
    // The whole range must lie in the window. With 65536 bytes held from offset 0, a 64-byte head
    // at 65500 would end at 65564, so the window is filled again starting at 65500.
    if (window_start_ < 0 || offset < window_start_ ||
        offset + static_cast<long>(count) > window_start_ + static_cast<long>(window_.size())) {
        window_.resize(WINDOW_SIZE);
        long n = host::raw_pread(handle_, window_.data(), WINDOW_SIZE, offset);
        if (n < 0) {
            // The buffer may already be overwritten while window_start_ names the old place;
            // without this, later reads could be served wrong bytes.
            forget();
            return -1;
        }
        window_.resize(static_cast<std::size_t>(n));
        window_start_ = offset;
    }
    std::size_t at = static_cast<std::size_t>(offset - window_start_);
    // Matters after a refill that came up short, when the window may hold fewer bytes than asked
    // for.
    std::size_t n = std::min(count, window_.size() - at);
    std::memcpy(buffer, window_.data() + at, n);
    return static_cast<long>(n);
}

ReadResult read_record(ByteSource& source, long offset, FileRecord& record, long& next) {
    char head[RECORD_SIZE];
    if (offset < 0) {
        // The failed result promises a set errno, and no read has been made that could set it.
        errno = EINVAL;
        return ReadResult::failed;
    }
    long n = source.read_at(head, RECORD_SIZE, offset);
    if (n < 0) return ReadResult::failed;
    if (n == 0) return ReadResult::end;
    if (n < static_cast<long>(RECORD_SIZE)) return ReadResult::short_head;
    RecordTextLengths lengths = decode_record_head(std::string_view(head, RECORD_SIZE), record);
    const long texts_at = offset + static_cast<long>(RECORD_SIZE);
    // The description is tested by itself because the other lengths could hide a negative one: -10
    // with 20 and 0 adds up to 10. Checking against the length first also avoids reserving room
    // for texts that cannot be there.
    if (lengths.description < 0 || lengths.total() > source.length() - texts_at)
        return ReadResult::bad_texts;
    std::string texts(static_cast<std::size_t>(lengths.total()), '\0');
    if (!texts.empty()) {
        const long got = source.read_at(texts.data(), texts.size(), texts_at);
        if (got < 0) return ReadResult::failed;
        if (got != static_cast<long>(texts.size())) return ReadResult::bad_texts;
    }
    std::size_t d = static_cast<std::size_t>(lengths.description);
    std::size_t a = static_cast<std::size_t>(lengths.alternate_path);
    // With lengths 100, 0 and 5 at offset 640, the texts start at 704, the uploader takes bytes
    // 100 to 104 of them, and next becomes 809.
    record.description.assign(texts, 0, d);
    record.alternate_path.assign(texts, d, a);
    record.uploader.assign(texts, d + a, std::string::npos);
    next = texts_at + lengths.total();
    return ReadResult::ok;
}

}  // namespace tk::db
