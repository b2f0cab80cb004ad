// The bytes of an archive as the format readers read them: an open file or a block of
// memory, read at offsets.
//
// One rule for every reader: a read past the end gives fewer bytes (the end of the archive,
// which the reader takes as a cut header), while a read the system refuses, or one that
// comes up short inside the file, gives no bytes and marks the source failed. A walk over a
// failed source has not seen the whole archive: its members are not to be trusted for
// anything written back (the archive date), and the viewer says the archive could not be
// read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tk {

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual std::int64_t size() const = 0;
    // Up to `count` bytes from `offset` on (fewer at the end of the source; none for a
    // negative offset or a failed read).
    virtual std::string read_at(std::int64_t offset, std::size_t count) const = 0;
    // True once a read has failed (see above); errno is that of the failure.
    [[nodiscard]] bool failed() const { return failed_; }

  protected:
    void fail() const { failed_ = true; }

  private:
    mutable bool failed_ = false;
};

class MemorySource : public ByteSource {
  public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    std::int64_t size() const override { return static_cast<std::int64_t>(bytes_.size()); }
    std::string read_at(std::int64_t offset, std::size_t count) const override;

  private:
    std::string_view bytes_;
};

// An open file handle (host/files/raw_file.h); the handle stays the caller's. A file whose
// length cannot be found is a failed source of no bytes. Reads go through a window of the
// file read in one call, so that the small reads of walking an archive's headers cost a
// call per window, not per header.
class FileSource : public ByteSource {
  public:
    static constexpr std::size_t kWindow = std::size_t{64} << 10;

    explicit FileSource(int handle);
    std::int64_t size() const override { return size_; }
    std::string read_at(std::int64_t offset, std::size_t count) const override;

  private:
    int handle_;
    std::int64_t size_;
    mutable std::string window_;  // bytes of the file from window_at_ on
    mutable std::int64_t window_at_ = 0;
};

}  // namespace tk
