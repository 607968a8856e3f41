#pragma once

namespace game {

// The weapon shop's types: the catalogue's loader, the selection screen, its buttons and stand.
void registerShopTypes();

}  // namespace game
