#pragma once
// Checks for names that outside input (the command line, the console) turns into file paths
// under the data folder, so that such input can never reach outside it.
#include <string_view>

namespace engine {

// A relative path of plain segments: not empty, no leading '/', no "." or ".." segment, no
// empty segment, no backslash or control character.
bool isSafeRelativeName(std::string_view name);
// A scene name (data/Scenes/<name>.json): a safe relative name of at most 200 characters.
bool isSafeSceneName(std::string_view name);

}  // namespace engine
