#pragma once

#include <sys/types.h>
#include <unistd.h>

namespace tavo::test {

// While alive, a process running as root acts as the unprivileged user
// "nobody" (effective user id 65534), so that file and folder modes apply to
// it as they do to an operator. Files the test needs afterwards must be open
// already or readable by others. Does nothing for an ordinary user.
class UnprivilegedUser {
public:
    UnprivilegedUser()
    {
        if (::geteuid() == 0 && ::seteuid(65534) == 0)
            m_switched = true;
    }
    ~UnprivilegedUser()
    {
        if (m_switched)
            [[maybe_unused]] const int restored = ::seteuid(0);
    }
    UnprivilegedUser(const UnprivilegedUser&) = delete;
    UnprivilegedUser& operator=(const UnprivilegedUser&) = delete;

private:
    bool m_switched = false;
};

} // namespace tavo::test
