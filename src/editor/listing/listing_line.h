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
#include <vector>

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

// A line's text, 16 bytes wide: either its own copy on the heap, or a view into text that
// outlives the line (a listing's TextArena, a literal). A copy always owns its characters,
// so only a move carries a view along; the listing turns views into copies of their own
// before a line leaves it.
class LineText {
  public:
    LineText() = default;
    LineText(std::string_view text) { assign(text); }
    LineText(const LineText& other) { assign(other.view()); }
    LineText(LineText&& other) noexcept
        : data_(other.data_), size_(other.size_), owned_(other.owned_) {
        other.forget();
    }
    LineText& operator=(const LineText& other) {
        if (this != &other) assign(other.view());
        return *this;
    }
    LineText& operator=(LineText&& other) noexcept {
        if (this != &other) {
            release();
            data_ = other.data_;
            size_ = other.size_;
            owned_ = other.owned_;
            other.forget();
        }
        return *this;
    }
    LineText& operator=(std::string_view text) {
        assign(text);
        return *this;
    }
    LineText& operator=(const std::string& text) { return *this = std::string_view(text); }
    LineText& operator=(const char* text) { return *this = std::string_view(text); }
    ~LineText() { release(); }

    // A copy of `text` of its own (`text` may be a part of this text).
    void assign(std::string_view text);
    // Refers to `text`, whose characters must outlive this text (or its next assignment).
    void refer_to(std::string_view text) {
        release();
        data_ = text.empty() ? nullptr : text.data();
        size_ = static_cast<std::uint32_t>(text.size());
    }
    // Makes a view a copy of its own; a text that owns its characters stays as it is.
    void own() {
        if (!owned_ && size_ != 0) assign(view());
    }
    bool is_view() const { return !owned_ && size_ != 0; }
    void clear() { refer_to({}); }

    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    std::string_view view() const { return {data_ == nullptr ? "" : data_, size_}; }
    std::string str() const { return std::string(view()); }
    operator std::string_view() const { return view(); }
    char operator[](std::size_t i) const { return data_[i]; }

    friend bool operator==(const LineText& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const LineText& a, const char* b) { return a.view() == b; }
    friend bool operator==(const LineText& a, const std::string& b) { return a.view() == b; }
    friend bool operator==(const LineText& a, const LineText& b) { return a.view() == b.view(); }
    friend std::string operator+(const std::string& a, const LineText& b) {
        std::string out;
        out.reserve(a.size() + b.size());
        out += a;
        out += b.view();
        return out;
    }
    friend std::string operator+(const LineText& a, char b) {
        std::string out;
        out.reserve(a.size() + 1);
        out += a.view();
        out += b;
        return out;
    }
    friend std::ostream& operator<<(std::ostream& out, const LineText& t) {
        return out << t.view();
    }

  private:
    void release() {
        if (owned_) delete[] data_;
        forget();
    }
    void forget() {
        data_ = nullptr;
        size_ = 0;
        owned_ = false;
    }
    const char* data_ = nullptr;
    std::uint32_t size_ = 0;
    bool owned_ = false;
};

// Texts kept side by side in large blocks that are given back all at once: a loaded
// listing's descriptions, without a heap block (and its overhead) for each.
class TextArena {
  public:
    TextArena() = default;
    TextArena(TextArena&& other) noexcept
        : blocks_(std::move(other.blocks_)), used_(other.used_), room_(other.room_) {
        other.clear();
    }
    TextArena& operator=(TextArena&& other) noexcept {
        if (this != &other) {
            blocks_ = std::move(other.blocks_);
            used_ = other.used_;
            room_ = other.room_;
            other.clear();
        }
        return *this;
    }
    // A copy of `text` that lives as long as the arena (or until clear()).
    std::string_view store(std::string_view text);
    void clear() {
        blocks_.clear();
        used_ = 0;
        room_ = 0;
    }

  private:
    static constexpr std::size_t BLOCK_SIZE = 256 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0;  // of the last block
    std::size_t room_ = 0;  // the last block's size
};

// The fields are laid out widest first so that a line takes no padding: a long listing
// keeps one of these for every line.
struct ListingLine {
    // Upper case. Normally at most 12 characters; a longer first word of a FILES.BBS line
    // is kept whole so that it is written back unchanged (it never names a file).
    std::string name;
    LineText description;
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
