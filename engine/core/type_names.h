#pragma once
// Names of component types as data files and the console write them. The data layer's type
// registry fills this; anything unregistered falls back to the C++ name without namespaces.
#include <string>
#include <string_view>
#include <typeindex>

namespace engine {

void setTypeName(std::type_index t, std::string name);
std::string_view typeNameOf(std::type_index t);

}  // namespace engine
