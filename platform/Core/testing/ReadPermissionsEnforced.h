// platform/Core/testing/ReadPermissionsEnforced.h
#pragma once
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace core::testing {

// While this lives, file modes bind the calling thread even when it runs as root: the thread's effective
// capabilities to override read and search permissions are dropped, and given back at the end. Lets a test make
// a file or folder with mode 000 that the code under test (on this thread) cannot read.
class ReadPermissionsEnforced {
public:
    ReadPermissionsEnforced()
    {
        if (::geteuid() != 0 || !get(m_saved))
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_changed = set(reduced);
    }
    ~ReadPermissionsEnforced()
    {
        if (m_changed)
            set(m_saved);
    }
    ReadPermissionsEnforced(const ReadPermissionsEnforced&) = delete;
    ReadPermissionsEnforced& operator=(const ReadPermissionsEnforced&) = delete;

private:
    static bool get(__user_cap_data_struct* data)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capget, &header, data) == 0;
    }
    static bool set(__user_cap_data_struct* data)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capset, &header, data) == 0;
    }

    __user_cap_data_struct m_saved[2]{};
    bool m_changed = false;
};

}
