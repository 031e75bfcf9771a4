#include "favourites/favourites.h"

namespace favourites {

void register_favourites(scene::BehaviourRegistry&, core::Services&) {}

}  // namespace favourites
