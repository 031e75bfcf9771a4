#include "reader/return_to_list.h"

namespace reader {

void register_return_to_list(scene::BehaviourRegistry&, core::Services&) {}

}  // namespace reader
