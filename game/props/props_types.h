#pragma once
// Registers the props that take hits: breakables and apples.
namespace game {
void registerPropsTypes();
}
