#include "tour/tour.h"

namespace tour {

void register_tour(scene::BehaviourRegistry&, core::Services&) {}

}  // namespace tour
