#include <poll.h>
#include <sys/poll.h>

// The least that anything woken every 50 ms can cost on this machine: it sleeps in poll()
// and does nothing when it wakes. No toolkit, no window.
int main() {
    constexpr int tickMilliseconds = 50;
    for (;;) {
        poll(nullptr, 0, tickMilliseconds);
    }
}
