#include "reader/translation.h"

namespace reader {

void register_translation(scene::BehaviourRegistry&, core::Services&) {}

}  // namespace reader
