/*
 * Takes two capabilities out of the calling thread's effective set on construction and puts the
 * saved set back on destruction. Both must happen on the same thread, because capget and capset
 * with pid 0 act on the caller alone.
 */
#include "test_support/permission_bits.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tk::test {

namespace {

// Both bits lie below 32, so only `data[0]` has to be masked; `data[1]` holds capabilities 32 and
// up.
constexpr unsigned kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool get_caps(__user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool set_caps(__user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

PermissionBitsHold::PermissionBitsHold() {
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (!get_caps(data)) {
        // When the set cannot be read, the user id decides.
        holds_ = ::geteuid() != 0;
        return;
    }
    saved_effective_[0] = data[0].effective;
    saved_effective_[1] = data[1].effective;
    if ((data[0].effective & kOverrides) == 0) return;  // nothing to give up
    // Only the effective set: the permitted one keeps them for the way back.
    data[0].effective &= ~kOverrides;
    dropped_ = set_caps(data);
    // A refused capset leaves the override in force, so the test is told not to go on and the
    // destructor restores nothing.
    holds_ = dropped_;
}

PermissionBitsHold::~PermissionBitsHold() {
    if (!dropped_) return;
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (!get_caps(data)) return;
    data[0].effective = saved_effective_[0];
    data[1].effective = saved_effective_[1];
    set_caps(data);
}

}  // namespace tk::test
