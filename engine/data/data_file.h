#pragma once
// Small asset files of fields (a material, a catalogue): reads <fileBase>.json and hands its root
// to `read` with a context that words every fault as "<file>: <json pointer>: <reason>", loads
// the resources the file names and refuses object references (a data file has no scene).
//
//   std::string error;
//   bool ok = readDataFile(fileBase, [&](const Json& root, FieldContext& c) {
//       return ObjectReader(root, c, "a material").field("color", m.color).finish();
//   }, error);
#include <functional>
#include <optional>
#include <string>

#include "engine/data/reflect.h"

namespace engine {

// The whole file as text (a regular file within a data file's size limit); nothing, with `why`
// (a phrase to follow the path), when it cannot be read.
std::optional<std::string> readTextFile(const std::string& file, std::string& why);

// False with `error` (every fault, one a line) when the file is missing, is no valid JSON or
// `read` returns false.
bool readDataFile(const std::string& fileBase, const std::function<bool(const Json& root, FieldContext& ctx)>& read,
                  std::string& error);

}  // namespace engine
