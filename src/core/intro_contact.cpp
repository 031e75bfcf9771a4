#include "core/intro_contact.h"

namespace core {

void register_intro_contact(scene::BehaviourRegistry&, core::Services&) {}

}  // namespace core
