/*
 * Registers the loader that builds a Material from a JSON file. Reading fills the fields, then
 * range checks run on the values, and a failure in either yields null with the error text filled
 * in or left to readDataFile.
 */
#include "engine/render/material.h"

#include <filesystem>

#include "engine/data/data_file.h"

namespace engine {

void registerMaterialLoader() {
    Resources::registerLoader<Material>([](const std::string& path, const std::string& fileBase, std::string& error) -> std::shared_ptr<Resource> {
        if (!std::filesystem::exists(fileBase + ".json")) {
            error = "missing asset '" + path + "' (no file " + fileBase + ".json)";
            return nullptr;
        }
        auto m = std::make_shared<Material>();
        bool ok = readDataFile(fileBase, [&](const Json& root, FieldContext& c) {
            bool read = ObjectReader(root, c, "a material")
                            .field("texture", m->texture)
                            .field("color", m->color)
                            .field("mapping", m->mapping)
                            .field("tileSize", m->tileSize)
                            .field("tileOffset", m->tileOffset)
                            .field("decal", m->decal)
                            .finish();
            // Pushes the key around the error so that the message can name the field, and only
            // marks the read as failed, so one load can report both faults.
            auto fault = [&](const char* key, const char* why) {
                c.push(key);
                c.error(why);
                c.pop();
                read = false;
            };
            if (int(m->mapping) < 0 || int(m->mapping) > 2) fault("mapping", "must be 0 (mesh), 1 (box) or 2 (cylinder)");
            // Written as a negated test so that a NaN size fails too.
            if (!(m->tileSize.x > 0 && m->tileSize.y > 0)) fault("tileSize", "both sizes must be greater than 0");
            return read;
        }, error);
        return ok ? m : nullptr;
    });
}

}  // namespace engine
