// A save reads the folder of FILES.BBS once: for the name FILES.BBS has on disk, for a free
// backup name and for leftover temporary files. Folder reads are counted by inotify, which
// reports each read of a watched folder as an access to the folder itself.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "editor/editor_fixture.h"
#include "editor/listing/files_bbs_io.h"
#include "test_support/host_env.h"

namespace tk::test {
namespace {

// Reads of the folder `dir` from the watch's start until reads_so_far().
class FolderReads {
  public:
    explicit FolderReads(const std::string& dir) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) ::inotify_add_watch(fd_, dir.c_str(), IN_ACCESS | IN_OPEN);
    }
    ~FolderReads() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool watching() const { return fd_ >= 0; }
    int reads_so_far() {
        alignas(inotify_event) char buffer[16384];
        int reads = 0;
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) return reads;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((e->mask & IN_ACCESS) && e->len == 0) ++reads;  // the folder, not a file in it
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
    }

  private:
    int fd_;
};

using FilesBbsSaveReads = EditorFixture;

TEST_F(FilesBbsSaveReads, SaveReadsTheFolderOnce) {
    ScopedEnv drives("TARN_KEL_DRIVES", "C=" + scratch_.path());
    area_->files_bbs = "C:\\UPLOADS\\FILES.BBS";
    scratch_.write("UPLOADS/files.bbs", "FOO.ZIP      Foo\r\n");  // found without regard to case
    scratch_.write("UPLOADS/FILES.BAK", "an older backup\r\n");   // the next free name is BA0
    for (int i = 0; i < 300; ++i)
        file("F" + std::to_string(1000 + i) + ".ZIP");
    ASSERT_EQ(load(), 1);
    session.listing.mark_changed();
    FolderReads reads(dir_);
    ASSERT_TRUE(reads.watching());
    ASSERT_EQ(write_files_bbs(session, *area_), 1);
    EXPECT_EQ(reads.reads_so_far(), 1);
    EXPECT_EQ(scratch_.read("UPLOADS/FILES.BA0"), "FOO.ZIP      Foo\r\n");
    EXPECT_FALSE(exists("FILES.BBS"));  // still files.bbs
}

}  // namespace
}  // namespace tk::test
