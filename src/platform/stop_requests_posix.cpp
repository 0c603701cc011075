// Stop requests on POSIX systems: SIGINT, SIGTERM and SIGHUP.
#include "platform/stop_requests.h"

#include <signal.h>

#include <initializer_list>

namespace {

void (*volatile stop_handler)() = nullptr;

void on_stop_signal(int)
{
    if (stop_handler != nullptr)
        stop_handler();
}

}  // namespace

void route_stop_requests_to(void (*handler)())
{
    stop_handler = handler;
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume; a wait that cannot resume (poll) returns early,
    // which only makes the run see the request sooner.
    action.sa_flags = SA_RESTART;
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal_number, &action, nullptr);
}
