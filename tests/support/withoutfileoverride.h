// Root reads and writes any file; within the scope of this guard the calling thread gives up
// that right, so that file modes stop root as they stop everyone else, and gets it back at the
// end. Does nothing for other users.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>

class WithoutFileOverride
{
  public:
    WithoutFileOverride()
    {
        if (geteuid() != 0 || syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct reduced[2];
        std::copy(std::begin(saved_), std::end(saved_), reduced);
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        dropped_ = syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutFileOverride()
    {
        if (dropped_) syscall(SYS_capset, &header_, saved_);
    }
    WithoutFileOverride(const WithoutFileOverride &) = delete;
    WithoutFileOverride &operator=(const WithoutFileOverride &) = delete;

    // Whether file modes now hold for this thread.
    bool Effective() const { return geteuid() != 0 || dropped_; }

  private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};
