#pragma once
// The Index Volume window's stored description (index_volume_window.kdw,
// built into the program): the control Ferret1, the programmatic identifier
// it is created from and the properties it was saved with.

#include "indexing/ferret_client.h"
#include "platform/com/window_description.h"

namespace kob::indexing {

// The description of Ferret1. Fails only when the built-in description is
// damaged, with a message that says where.
[[nodiscard]] Reading<com::ControlDescription> indexWindowFerret();

}  // namespace kob::indexing
