// Where one section's list text goes: its list file (LF written as CR LF) or, in tests, a
// string.
#pragma once
#include <string>
#include <string_view>

#include "host/text_file.h"

namespace tk::listgen {

class ListSink {
  public:
    virtual ~ListSink() = default;
    virtual void write(std::string_view text) = 0;
    // False when any write or the close failed (errno set).
    virtual bool close() = 0;
};

class TextFileSink : public ListSink {
  public:
    // False with errno set when the file cannot be created.
    bool open(std::string_view dos_path) { return writer_.open(dos_path); }
    void write(std::string_view text) override { writer_.write(text); }
    bool close() override { return writer_.close(); }

  private:
    host::TextWriter writer_;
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
