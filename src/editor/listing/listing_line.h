// One line of an area's listing: a file entry, a comment line, an orphan or a wildcard
// match. Its leading 40 bytes are those of a files-database record, encoded and decoded
// explicitly so that lines and records can be converted into each other.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace tk {

constexpr std::uint16_t LINE_FILE = 0x0001;      // the name refers to a file
constexpr std::uint16_t LINE_COMMENT = 0x0002;   // only the text is meaningful
constexpr std::uint16_t LINE_CTRL = 0x0004;      // comment beginning with a control character
constexpr std::uint16_t LINE_ORPHAN = 0x0008;    // in the directory, not listed; never written
constexpr std::uint16_t LINE_MISSING = 0x0010;   // listed, not in the directory
constexpr std::uint16_t LINE_WILDCARD = 0x0020;  // name holds "*" or "?"
constexpr std::uint16_t LINE_MATCH = 0x0040;     // made for a wildcard match; never written
constexpr std::uint16_t LINE_END = 0x0080;       // end record of the files database
constexpr std::uint16_t LINE_TAGGED = 0x0100;    // tagged by the operator

// Width of the name field in the record (12 characters and a terminator).
constexpr std::size_t LINE_NAME_WIDTH = 12;

// A text that most lines leave empty (the database's uploader and alternate path): one
// pointer wide, holding its characters only when it has some.
class SparseText {
  public:
    SparseText() = default;
    SparseText(std::string_view text) { assign(text); }
    SparseText(const SparseText& other) { assign(other.view()); }
    SparseText(SparseText&&) noexcept = default;
    SparseText& operator=(const SparseText& other) {
        if (this != &other) assign(other.view());
        return *this;
    }
    SparseText& operator=(SparseText&&) noexcept = default;
    SparseText& operator=(std::string_view text) {
        assign(text);
        return *this;
    }
    SparseText& operator=(const std::string& text) { return *this = std::string_view(text); }
    SparseText& operator=(const char* text) { return *this = std::string_view(text); }

    void assign(std::string_view text) {
        if (text.empty())
            text_.reset();
        else if (text_)
            text_->assign(text);
        else
            text_ = std::make_unique<std::string>(text);
    }
    void clear() { text_.reset(); }
    bool empty() const { return !text_ || text_->empty(); }
    std::size_t size() const { return text_ ? text_->size() : 0; }
    const char* c_str() const { return str().c_str(); }
    const std::string& str() const { return text_ ? *text_ : empty_text(); }
    std::string_view view() const { return str(); }
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return view(); }

    friend bool operator==(const SparseText& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const SparseText& a, const char* b) { return a.view() == b; }
    friend bool operator==(const SparseText& a, const std::string& b) { return a.view() == b; }
    friend bool operator==(const SparseText& a, const SparseText& b) {
        return a.view() == b.view();
    }
    friend std::ostream& operator<<(std::ostream& out, const SparseText& t) {
        return out << t.view();
    }

  private:
    static const std::string& empty_text() {
        static const std::string none;
        return none;
    }
    std::unique_ptr<std::string> text_;
};

// The fields are laid out widest first so that a line takes no padding: a long listing
// keeps one of these for every line.
struct ListingLine {
    // Upper case. Normally at most 12 characters; a longer first word of a FILES.BBS line
    // is kept whole so that it is written back unchanged (it never names a file).
    std::string name;
    std::string description;
    SparseText uploader;        // files database only
    SparseText alternate_path;  // files database only: the file's directory when not empty
    std::int32_t size = 0;
    std::uint32_t locks = 0;
    std::int16_t area = 0;
    std::uint16_t file_date = 0;
    std::uint16_t file_time = 0;
    std::uint16_t flags = 0;
    std::uint16_t upload_date = 0;
    std::uint16_t upload_time = 0;
    std::uint16_t downloads = 0;
    std::uint8_t privilege = 0;

    bool has(std::uint16_t bits) const { return (flags & bits) != 0; }
    bool is_file() const { return has(LINE_FILE); }
    bool is_comment() const { return has(LINE_COMMENT); }
    // A file entry whose file is in the directory (not missing, not a wildcard entry).
    bool file_present() const { return is_file() && !has(LINE_MISSING | LINE_WILDCARD); }
};

// The lengths stored in the head: they say how long the texts after a record are.
struct LineTextLengths {
    std::uint16_t description = 0;
    std::uint8_t alternate_path = 0;
    std::uint8_t uploader = 0;
};

constexpr std::size_t LINE_HEAD_SIZE = 40;

// The 40-byte head (little-endian, name cut to 12 characters and zero-padded). Texts
// longer than their length fields are recorded with the field's maximum.
std::string encode_line_head(const ListingLine& line);
// Reads a head into the line's numeric fields and name (missing bytes count as 0); the
// texts are untouched.
LineTextLengths decode_line_head(std::string_view head, ListingLine& line);

}  // namespace tk
