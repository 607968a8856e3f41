/*
 * Loads a small asset file in stages: the text is read whole, parsed, then its root goes to the
 * caller's reader with a context that gathers faults. The first stage that fails ends the load,
 * and success needs both a true result from the reader and an empty fault list.
 */
#include "engine/data/data_file.h"

#include <fstream>
#include <sstream>

#include "engine/data/load_context.h"

namespace engine {

std::optional<std::string> readTextFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return ss.str();
}

bool readDataFile(const std::string& fileBase, const std::function<bool(const Json& root, FieldContext& ctx)>& read,
                  std::string& error) {
    const std::string file = fileBase + ".json";
    auto text = readTextFile(file);
    if (!text) {
        error = file + ": cannot be read";
        return false;
    }
    JsonBox box;
    json::ParseFault fault;
    if (!json::parse(*text, box.get(), fault)) {
        error = fault.describe(file);
        return false;
    }
    std::vector<std::string> errors;
    detail::ErrorContext ctx(errors);
    // The context keeps pointers to both strings, so they are locals that outlive the read.
    const std::string root;
    ctx.at(file, root);
    bool ok = read(box.get(), ctx) && errors.empty();
    error.clear();
    for (const std::string& e : errors) error += (error.empty() ? "" : "\n") + e;
    return ok;
}

}  // namespace engine
