// Makes the permission bits of files and folders hold for this test even when it runs as
// root: while a PermissionBitsHold lives, the calling thread does without the capabilities
// that let root read, search and write past them. For other users it changes nothing.
#pragma once

namespace tk::test {

class PermissionBitsHold {
  public:
    PermissionBitsHold();
    ~PermissionBitsHold();
    PermissionBitsHold(const PermissionBitsHold&) = delete;
    PermissionBitsHold& operator=(const PermissionBitsHold&) = delete;

    // False when the override could not be given up; the test should not go on then.
    bool holds() const { return holds_; }

  private:
    bool dropped_ = false;
    bool holds_ = true;
    unsigned saved_effective_[2] = {0, 0};
};

}  // namespace tk::test
