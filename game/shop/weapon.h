#pragma once
// One weapon of the catalogue (see weapons_info.h): its identity, shop picture, display model,
// price and combat statistics. Authored data; nothing changes it at run time.
#include <memory>
#include <string>

namespace engine {
class Sprite;
class Template;
}  // namespace engine

namespace game {

struct Weapon {
    // The weapon's identity everywhere: shop buttons, the ownership keys and the selected weapon
    // in Prefs, and the name of the matching weapon object in the player's inventory.
    std::string weaponName = "New Weapon";
    std::shared_ptr<engine::Sprite> weaponImage;     // shop button picture; may be null
    std::shared_ptr<engine::Template> weaponModel;   // model on the shop's display stand; may be null
    int price = 0;            // cash; 0 means it cannot be bought (no price, no buy button)
    float damage = 0;         // per hit (a mission uses it truncated to an integer)
    int ammo = 0;             // reserve ammunition at mission start
    int magazineSize = 0;     // cartridges per magazine (a mission starts with a full one)
    float inaccuracy = 0;     // shot spread, lower is better; always > 0 in a loaded catalogue
    bool availableInShop = true;
    bool isSecondary = false; // the side-arm the player always carries

    // The asset's own name: always the weaponName, so either can be used to look it up.
    const std::string& name() const { return weaponName; }
};

}  // namespace game
