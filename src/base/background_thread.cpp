#include "base/background_thread.h"

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

namespace base {

void run_this_thread_in_background() {
#ifdef __linux__
    sched_param param{};
    param.sched_priority = 0;
    // Failing leaves the thread as it was, which still works.
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
#endif
}

}  // namespace base
