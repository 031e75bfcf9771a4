#include "reader/reader.h"

namespace reader {

void register_reader(scene::BehaviourRegistry&, core::Services&) {}

}  // namespace reader
