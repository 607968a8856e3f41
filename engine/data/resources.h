#pragma once
// Assets by resource path ("Templates/Bomb", "Data/Weapons/WeaponsInfo", "Sounds/explosion").
// One shared instance per path: loading the same path twice gives the same object. A load that
// failed is remembered too: the same path fails again at once with the same reason (until the
// cache is cleared or the data root changes), so a damaged file is read once.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace engine {

enum class FileKind;

class Resource {
public:
    virtual ~Resource() = default;
    const std::string& resourcePath() const { return path_; }

private:
    friend class Resources;
    std::string path_;
};

class Resources {
public:
    // Loads the asset at `path` (relative to the data folder, without extension); the loader
    // is told the full file base path. On failure `error` says why and null is returned.
    using Loader = std::function<std::shared_ptr<Resource>(const std::string& path, const std::string& fileBase, std::string& error)>;

    static void setDataRoot(std::string dir);
    static const std::string& dataRoot();
    static void registerLoader(std::type_index type, Loader loader);
    template <class T> static void registerLoader(Loader loader) { registerLoader(std::type_index(typeid(T)), std::move(loader)); }
    // A loader of assets kept as one text file, <data>/<path><suffix>, read as a file of `kind`
    // (file_read.h: a regular file within its size limit): `parse` gets its text and the file's
    // name for its messages, and says why it refuses.
    using TextParser = std::function<std::shared_ptr<Resource>(const std::string& text, const std::string& file, std::string& error)>;
    static Loader textFileLoader(std::string suffix, FileKind kind, TextParser parse);

    static std::shared_ptr<Resource> load(std::type_index type, const std::string& path, std::string* error = nullptr);
    template <class T> static std::shared_ptr<T> load(const std::string& path, std::string* error = nullptr) {
        return std::dynamic_pointer_cast<T>(load(std::type_index(typeid(T)), path, error));
    }
    // Puts an asset made in code under a path (tests, generated assets).
    static void add(std::type_index type, const std::string& path, std::shared_ptr<Resource> r);
    template <class T> static void add(const std::string& path, std::shared_ptr<T> r) {
        add(std::type_index(typeid(T)), path, std::move(r));
    }
    static void clearCache();
};

}  // namespace engine
