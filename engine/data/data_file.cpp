/*
 * Reads a JSON data file in three steps, text, parse, then the caller's reader, and stops at the
 * first that fails. Faults the reader reports come back together in one string.
 */
#include "engine/data/data_file.h"

#include "engine/core/file_read.h"
#include "engine/data/load_context.h"

namespace engine {

std::optional<std::string> readTextFile(const std::string& file, std::string& why) {
    std::string text;
    switch (readRegularFile(file, FileKind::DataFile, text, why)) {
        case FileRead::Ok: return text;
        case FileRead::Missing: why = "cannot be read"; return std::nullopt;
        default: return std::nullopt;
    }
}

bool readDataFile(const std::string& fileBase, const std::function<bool(const Json& root, FieldContext& ctx)>& read,
                  std::string& error) {
    const std::string file = fileBase + ".json";
    std::string why;
    auto text = readTextFile(file, why);
    if (!text) {
        error = file + ": " + why;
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
    // Named because the context keeps only its address, so it must live until `read` returns.
    const std::string root;
    ctx.at(file, root);
    // `read` runs first because it fills `errors`; one reported fault fails the load even if it
    // returns true.
    bool ok = read(box.get(), ctx) && errors.empty();
    error.clear();
    for (const std::string& e : errors) error += (error.empty() ? "" : "\n") + e;
    return ok;
}

}  // namespace engine
