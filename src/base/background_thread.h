// Work that only uses processor time no other thread wants.
#pragma once

namespace base {

// Puts the calling thread in the background: it runs only on a processor
// that nothing else wants, and waking it never puts it in front of the
// thread that woke it (which, at normal priority, lost the processor to
// it for milliseconds while it decoded). Where the system has no such class
// of thread the call does nothing.
void run_this_thread_in_background();

}  // namespace base
