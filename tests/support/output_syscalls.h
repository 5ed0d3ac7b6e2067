#pragma once

// A seccomp filter that a test installs in a child process before it runs a
// program: unnamed files (open with O_TMPFILE) are refused as a FAT or
// network folder refuses them, and the process can be killed outright (no
// handler runs, as with kill -9) at its first rename of a given kind: the
// moment a finished output is about to take its name.

#include <cerrno>
#include <cstddef>
#include <cstdio>  // RENAME_NOREPLACE
#include <vector>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

namespace test_support {

enum class KillAt {
    nowhere,
    rename_no_replace,  // renameat2 with RENAME_NOREPLACE: an output taking a free name
    rename_replacing,   // rename, renameat, renameat2 without flags: an output replacing a file
};

class OutputSyscallFilter {
public:
    // Built in the parent: install() runs between fork and exec, where
    // nothing may allocate.
    OutputSyscallFilter(bool refuse_unnamed, KillAt kill_at)
    {
        load(offsetof(seccomp_data, arch));
        jump(BPF_JEQ, audit_arch, 1, 0);
        ret(SECCOMP_RET_ALLOW);
        if (refuse_unnamed) {
            refuse_tmpfile(__NR_openat, 2);
#ifdef __NR_open
            refuse_tmpfile(__NR_open, 1);
#endif
            // openat2 keeps its flags in memory a filter cannot read.
            load(nr_at);
            jump(BPF_JEQ, __NR_openat2, 0, 1);
            ret(SECCOMP_RET_ERRNO | ENOSYS);
        }
        if (kill_at == KillAt::rename_no_replace) {
            load(nr_at);
            jump(BPF_JEQ, __NR_renameat2, 0, 3);
            load(arg(4));
            jump(BPF_JSET, RENAME_NOREPLACE, 0, 1);
            ret(SECCOMP_RET_KILL_PROCESS);
        } else if (kill_at == KillAt::rename_replacing) {
            load(nr_at);
            jump(BPF_JEQ, __NR_renameat2, 0, 3);
            load(arg(4));
            jump(BPF_JEQ, 0, 0, 1);
            ret(SECCOMP_RET_KILL_PROCESS);
            kill_on(__NR_renameat);
#ifdef __NR_rename
            kill_on(__NR_rename);
#endif
        }
        ret(SECCOMP_RET_ALLOW);
        program_.len = static_cast<unsigned short>(code_.size());
        program_.filter = code_.data();
    }

    // Installs the filter in the calling process and what it executes.
    bool install() const
    {
        return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
               && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program_) == 0;
    }

private:
#if defined(__x86_64__)
    static constexpr unsigned audit_arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    static constexpr unsigned audit_arch = AUDIT_ARCH_AARCH64;
#endif
    static constexpr unsigned nr_at = offsetof(seccomp_data, nr);
    static unsigned arg(int i) { return unsigned(offsetof(seccomp_data, args) + std::size_t(i) * 8); }

    void load(unsigned offset) { code_.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset)); }
    void ret(unsigned what) { code_.push_back(BPF_STMT(BPF_RET | BPF_K, what)); }
    void jump(unsigned op, unsigned k, unsigned char if_true, unsigned char if_false)
    {
        code_.push_back(BPF_JUMP(BPF_JMP | op | BPF_K, k, if_true, if_false));
    }
    void refuse_tmpfile(unsigned number, int flags_arg)
    {
        load(nr_at);
        jump(BPF_JEQ, number, 0, 3);
        load(arg(flags_arg));
        jump(BPF_JSET, O_TMPFILE & ~O_DIRECTORY, 0, 1);
        ret(SECCOMP_RET_ERRNO | EOPNOTSUPP);
    }
    void kill_on(unsigned number)
    {
        load(nr_at);
        jump(BPF_JEQ, number, 0, 1);
        ret(SECCOMP_RET_KILL_PROCESS);
    }

    std::vector<sock_filter> code_;
    sock_fprog program_{};
};

}  // namespace test_support
