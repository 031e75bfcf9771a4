// ALSA's library writes its own lines to standard error when it cannot open a
// device (a machine without a sound card, say), before SDL reports the failure
// that the app then says in one line of its own.
#pragma once

namespace app {

// Makes the ALSA library, when the system has it, keep its messages to
// itself. Called before SDL's audio starts; SDL loads the same library.
void quiet_alsa_messages();

}  // namespace app
