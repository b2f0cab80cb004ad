// Where one section's list text goes: its list file (LF written as CR LF) or, in tests, a
// string.
#pragma once
#include <string>
#include <string_view>

#include "host/files/text_file.h"

namespace tk::listgen {

class ListSink {
  public:
    virtual ~ListSink() = default;
    virtual void write(std::string_view text) = 0;
    // Everything written and on disk (a list file not yet under its own name); false when
    // any write or the close failed (errno set).
    virtual bool close() = 0;
    // After close(): the finished list under its own name; false with errno set.
    virtual bool commit() { return true; }
    // Drops what was written; the old list file stays as it was.
    virtual void abandon() {}
};

// A list file, written under a temporary name in its folder and renamed over the old one
// only when it is complete, so that the old list stays whole until the new one is. A list
// file that is a symbolic link is replaced at the link's target. Where the folder cannot be
// written (no temporary file can be made there), the list is kept in memory and written
// over the list file in place when it is complete.
class TextFileSink : public ListSink {
  public:
    // False with errno set when the file cannot be created.
    bool open(std::string_view dos_path);
    // True when the list is written in place; `in_place_reason` then holds why.
    bool in_place() const { return in_place_; }
    int in_place_reason() const { return in_place_reason_; }

    void write(std::string_view text) override;
    bool close() override;
    bool commit() override;
    void abandon() override;

  private:
    host::AtomicFileWriter replacement_;
    std::string in_place_path_;
    std::string pending_;  // the list written in place, until it is complete
    bool in_place_ = false;
    int in_place_reason_ = 0;
};

class StringSink : public ListSink {
  public:
    explicit StringSink(std::string& out) : out_(out) {}
    void write(std::string_view text) override { out_ += text; }
    bool close() override { return true; }

  private:
    std::string& out_;
};

}  // namespace tk::listgen
