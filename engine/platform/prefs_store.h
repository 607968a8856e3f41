#pragma once
// The preference store: ints, floats and strings by key, persisted as one JSON file.
//
// The file keeps each value's kind, so a value written as an int reads back as an int (and a
// float as a float) in any build. Saving is atomic: a temporary file in the same folder is
// written, flushed, synced and renamed over the old one, and the folder synced, so a crash leaves
// either the old or the new file, never half of one; the temporary file a save killed half-way
// leaves is removed at the next open. Each file that loads cleanly is also kept, written the same
// way, as the last good copy ("prefs.json.last-good"). A damaged or unreadable file is renamed
// aside byte for byte ("prefs.json.damaged-<time>") with one log line, and the store falls back
// to the last good copy (empty when there is none or it is damaged too). A file beyond the size
// limit of a preference file (1 MiB, file_read.h) is refused unread and set aside cut to that
// limit. A missing file starts empty: a first run, or preferences cleared by hand. Only regular
// files are read, set aside or replaced: with a folder, pipe or device at the path the store
// keeps its values in memory. A symlink at the path is read through but never written through:
// a damaged one is set aside as the link itself, and a save puts a regular file in its place,
// so the game's writes stay where its preference file is. A save never writes a file that the
// next start would set aside.
//
// Sets mark the store dirty; save() writes it. The runtime saves once per frame when dirty and
// at quit, and open() registers a save at normal process exit, so nothing set is lost when the
// process ends normally. Main thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class PrefsStore {
public:
    enum class Kind { Int, Float, String };
    struct Entry {
        std::string key;
        Kind kind = Kind::Int;
        int intValue = 0;
        float floatValue = 0.f;
        std::string stringValue;
    };

    PrefsStore();
    ~PrefsStore();  // saves when dirty and a file is set
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // The store of the running application (what the game's preference code uses).
    static PrefsStore& instance();

    // Uses `file` from now on and loads it. A missing file gives an empty store (no log); a
    // damaged or unreadable one is set aside and the last good copy restored, as above. A folder, pipe or device at
    // that path is left alone and the store works in memory only (one log line). Unsaved
    // changes to a previous file are saved first. Returns false when the file could not be used.
    bool open(const std::string& file);
    // No file: values live in memory only (save() succeeds and writes nothing).
    void openInMemory();
    const std::string& file() const { return file_; }

    // Reads. A missing key, or a key holding another kind, gives `def`.
    int getInt(std::string_view key, int def = 0) const;
    float getFloat(std::string_view key, float def = 0.f) const;
    std::string getString(std::string_view key, const std::string& def = {}) const;
    bool hasKey(std::string_view key) const;
    // The kind stored under `key`; false when absent.
    bool kindOf(std::string_view key, Kind& out) const;

    // Writes. A set replaces the key's value and kind.
    void setInt(std::string_view key, int v);
    void setFloat(std::string_view key, float v);
    void setString(std::string_view key, std::string_view v);
    void deleteKey(std::string_view key);
    void deleteAll();

    // Every entry, sorted by key.
    std::vector<Entry> entries() const;

    // Writes the file atomically. False (logged, values kept, still dirty) on a write error.
    bool save();
    bool saveIfDirty() { return !dirty_ || save(); }
    bool dirty() const { return dirty_; }

    static const char* kindName(Kind k);
    static bool kindFromName(std::string_view name, Kind& out);

private:
    const Entry* findEntry(std::string_view key) const;
    Entry& slot(std::string_view key);
    bool load();
    void setAside(const std::string& reason, bool tooLarge);  // and falls back to the last good copy
    void keepLastGood(const std::string& text);
    std::string lastGoodFile() const;

    std::vector<Entry> entries_;  // sorted by key
    std::string file_;
    bool dirty_ = false;
    bool quiet_ = false;  // no log lines (during static destruction)
};

}  // namespace engine
