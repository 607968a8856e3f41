#include "engine/platform/prefs_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "engine/data/json_access.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
// The file: {"format": "towndefuse-prefs", "version": 1,
//            "values": {"<key>": {"type": "int"|"float"|"string", "value": <v>}, ...}}
constexpr const char* kFormat = "towndefuse-prefs";
constexpr int kVersion = 1;

// Local time to the second, so two calls within a second give the same text; setAside adds a
// number when the name is taken.
std::string timestamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// One write may take only part of the data: if 60 of 100 bytes go out, the next call sends the
// other 40 from offset 60. On false, errno still holds the cause for the caller.
bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// Replaces `path` whole: a temporary file in the same folder is written, synced and renamed over
// it, then the folder is synced, so a crash at any moment leaves the old file or the new one.
bool writeAtomically(const std::string& path, const std::string& text, std::string& why) {
    std::string tmpl = path + ".tmp-XXXXXX";
    // mkstemp writes the chosen name over the X characters, so it needs a writable buffer ending
    // in a null.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        why = std::string("cannot make a temporary file: ") + std::strerror(errno);
        return false;
    }
    std::string tmp(name.data());
    // The sync must come before the rename, or the new name could reach the disk ahead of its
    // contents.
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    // Taken here so that a failed write or sync keeps its own error for the message; close and
    // unlink may change errno.
    int err = errno;
    // close stands first in the condition so that the descriptor is released even when the write
    // failed.
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(tmp.c_str());
        why = std::string("write error: ") + std::strerror(err);
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        err = errno;
        ::unlink(tmp.c_str());
        why = std::string("cannot replace the file: ") + std::strerror(err);
        return false;
    }
    // Make the rename itself durable.
    fs::path dir = fs::path(path).parent_path();
    // A bare file name has no parent, which means the current folder. Failing to open or sync the
    // folder is not reported as an error, since the file has already been replaced.
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

// Removes the temporary files a save killed half-way left beside `path` (the ones
// writeAtomically names: "<name>.tmp-" and six characters).
void removeStaleTemporaries(const std::string& path) {
    fs::path p(path);
    std::string prefix = p.filename().string() + ".tmp-";
    std::error_code ec;
    fs::directory_iterator it(p.parent_path().empty() ? fs::path(".") : p.parent_path(), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        // For prefs.json the prefix has 15 characters, so only names of exactly 21 match. Symlinks
        // are tested separately because is_regular_file follows them.
        if (name.size() == prefix.size() + 6 && name.rfind(prefix, 0) == 0 && !it->is_symlink(ec) &&
            it->is_regular_file(ec))
            fs::remove(it->path(), ec);
    }
}
}  // namespace

PrefsStore::PrefsStore() = default;

PrefsStore::~PrefsStore() {
    // Static destruction at process exit: the log may already be gone, so no messages here.
    if (dirty_ && !file_.empty()) {
        quiet_ = true;
        // The result is dropped, as nobody is left to act on it.
        save();
    }
}

PrefsStore& PrefsStore::instance() {
    static PrefsStore store;
    return store;
}

// These names are written to the file and read back by kindFromName, so the two must agree, and
// changing one makes existing files unreadable.
const char* PrefsStore::kindName(Kind k) {
    switch (k) {
        case Kind::Int: return "int";
        case Kind::Float: return "float";
        case Kind::String: return "string";
    }
    return "?";
}

// An unknown name leaves out untouched.
bool PrefsStore::kindFromName(std::string_view name, Kind& out) {
    if (name == "int") out = Kind::Int;
    else if (name == "float") out = Kind::Float;
    else if (name == "string") out = Kind::String;
    else return false;
    return true;
}

// ---------------------------------------------------------------- opening

bool PrefsStore::open(const std::string& file) {
    // Unsaved changes belong to the old file, so they are saved before file_ changes.
    if (!file_.empty()) saveIfDirty();
    file_ = file;
    entries_.clear();
    // Cleared before load, which may set it again when it restores the last good copy.
    dirty_ = false;
    return load();
}

void PrefsStore::openInMemory() {
    if (!file_.empty()) saveIfDirty();
    file_.clear();
    entries_.clear();
    dirty_ = false;
}

namespace {
// The entries of a preference file's text, sorted by key; false with `why` when the text is no
// preference file this build can read (then nothing of it is used).
bool decode(const std::string& text, std::vector<PrefsStore::Entry>& out, std::string& why) {
    using Kind = PrefsStore::Kind;
    out.clear();
    if (text.empty()) {
        why = "the file is empty";
        return false;
    }
    Json j;
    json::ParseFault fault;
    if (!json::parse(text, j, fault)) {
        why = fault.syntax ? "not valid JSON" : (fault.pointer.empty() ? "" : fault.pointer + ": ") + fault.message;
        return false;
    }
    if (!j.is_object() || !j.contains("values") || !j["values"].is_object()) {
        why = "no \"values\" object";
        return false;
    }
    int64_t version = 0;
    // A file without a version is accepted. One that has it must be between 1 and kVersion, so a
    // newer format is refused instead of being read in part.
    if (j.contains("version") && !json::intIn(j["version"], 1, kVersion, version)) {
        why = "unknown version";
        return false;
    }
    for (auto it = j["values"].begin(); it != j["values"].end(); ++it) {
        const Json& v = it.value();
        PrefsStore::Entry e;
        e.key = it.key();
        // Drops the entries gathered so far, so a failure never leaves a partial list. setAside
        // relies on this, as it decodes straight into entries_.
        auto bad = [&](const char* reason) {
            why = fmt::format("/values/{}: {}", e.key, reason);
            out.clear();
            return false;
        };
        if (!v.is_object() || !v.contains("type") || !v["type"].is_string() || !v.contains("value"))
            return bad("expected {\"type\": ..., \"value\": ...}");
        if (!PrefsStore::kindFromName(v["type"].get<std::string>(), e.kind)) return bad("unknown type");
        const Json& val = v["value"];
        switch (e.kind) {
            case Kind::Int: {
                int64_t i = 0;
                // The range is checked in 64 bits before narrowing, so 3000000000 is refused and
                // does not turn into another number.
                if (!json::intIn(val, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), i))
                    return bad("expected an int (a whole number in the 32-bit range)");
                e.intValue = int(i);
                break;
            }
            case Kind::Float:
                if (!val.is_number()) return bad("expected a number");
                if (!json::floatIn(val, e.floatValue)) return bad("number out of range for a float");
                break;
            case Kind::String:
                if (!val.is_string()) return bad("expected a string");
                e.stringValue = val.get<std::string>();
                break;
        }
        out.push_back(std::move(e));
    }
    // The binary searches in findEntry, slot and deleteKey need this order.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    return true;
}
}  // namespace

std::string PrefsStore::lastGoodFile() const { return file_ + ".last-good"; }

bool PrefsStore::load() {
    std::string text, why;
    FileRead read = readRegularFile(file_, FileKind::Preferences, text, why);
    if (read == FileRead::NotAFile) {
        // Never read, move or replace anything but a regular file (a mistyped --prefs could
        // name a real folder, or /dev/null): keep the values in memory for this run instead.
        Log::warning(fmt::format("preferences: {} {}; preferences are kept in memory only", file_, why));
        file_.clear();
        return false;
    }
    removeStaleTemporaries(file_);
    removeStaleTemporaries(lastGoodFile());
    if (read == FileRead::Missing) return true;  // first run, or cleared by hand: start empty
    std::vector<Entry> loaded;
    if (read != FileRead::Ok || !decode(text, loaded, why)) {
        setAside(why, read == FileRead::TooLarge);
        return false;
    }
    entries_ = std::move(loaded);
    keepLastGood(text);
    return true;
}

void PrefsStore::keepLastGood(const std::string& text) {
    const std::string good = lastGoodFile();
    std::string old, why;
    FileRead read = readRegularFile(good, FileKind::Preferences, old, why);
    if (read == FileRead::Ok && old == text) return;  // already the same bytes
    if (read == FileRead::NotAFile) {
        Log::warning(fmt::format("preferences: {} {}; no last good copy is kept", good, why));
        return;
    }
    if (!writeAtomically(good, text, why))
        Log::warning(fmt::format("preferences: cannot keep a last good copy at {}: {}", good, why));
}

void PrefsStore::setAside(const std::string& reason, bool tooLarge) {
    // What moves is what is at the path: a symlink moves as the link, never the file it names
    // (that may lie anywhere outside the data folder).
    const std::string& damaged = file_;
    std::string base = damaged + ".damaged-" + timestamp();
    std::string aside = base;
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(aside, ec)) && n < 1000; ++n) aside = base + "-" + std::to_string(n);
    ec.clear();
    if (!nonRegularKind(damaged).empty()) ec = std::make_error_code(std::errc::invalid_argument);  // only files move
    else fs::rename(damaged, aside, ec);
    // A file beyond the size limit is kept only up to the limit: the copy set aside never holds
    // gigabytes of the data folder.
    std::string kept;
    if (!ec && tooLarge && fs::is_regular_file(fs::symlink_status(aside, ec)) &&
        ::truncate(aside.c_str(), off_t(fileSizeLimit(FileKind::Preferences))) == 0)
        kept = fmt::format(" (its first {} bytes)", fileSizeLimit(FileKind::Preferences));
    ec.clear();

    // Fall back to the copy of the last file that loaded cleanly, when there is a sound one.
    const std::string good = lastGoodFile();
    std::string goodText, goodWhy;
    entries_.clear();
    FileRead goodRead = readRegularFile(good, FileKind::Preferences, goodText, goodWhy);
    bool restored = goodRead == FileRead::Ok && decode(goodText, entries_, goodWhy);
    // Restored values are written back over the damaged file once it is safely aside.
    dirty_ = restored && !ec;
    std::string outcome = restored ? "restored the last good copy " + good
                          : goodRead == FileRead::Missing
                              ? std::string("starting with empty preferences")
                              : fmt::format("the last good copy {} is unusable too ({}); starting with empty preferences", good, goodWhy);
    if (ec)
        Log::warning(fmt::format("preferences: {} is damaged ({}) and could not be moved aside ({}); {}", file_, reason,
                                 ec.message(), outcome));
    else
        Log::warning(fmt::format("preferences: {} is damaged ({}); moved it to {}{} and {}", file_, reason, aside, kept, outcome));
}

// ---------------------------------------------------------------- saving

bool PrefsStore::save() {
    if (file_.empty()) {
        dirty_ = false;
        return true;
    }
    auto fail = [&](const std::string& why) {
        if (!quiet_) Log::error(fmt::format("preferences: cannot save {}: {}", file_, why));
        return false;
    };
    Json values = Json::object();
    for (const Entry& e : entries_) {
        Json v;
        v["type"] = kindName(e.kind);
        switch (e.kind) {
            case Kind::Int: v["value"] = e.intValue; break;
            case Kind::Float: v["value"] = double(e.floatValue); break;
            case Kind::String: v["value"] = e.stringValue; break;
        }
        values[e.key] = std::move(v);
    }
    Json doc = {{"format", kFormat}, {"version", kVersion}, {"values", std::move(values)}};
    // Invalid UTF-8 in a stored string is replaced rather than failing the whole save.
    std::string text = doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    // Never write what the next start would set aside.
    std::vector<Entry> check;
    if (std::string why; !decode(text, check, why)) return fail("the values would not read back (" + why + ")");
    if (text.size() > fileSizeLimit(FileKind::Preferences))
        return fail(fmt::format("the values take {} bytes, more than the {} a preference file may be", text.size(),
                                fileSizeLimit(FileKind::Preferences)));

    // The file itself is replaced (a symlink at the path by a regular file): the game writes only
    // where its preference file is, never through a link to somewhere else.
    const std::string& path = file_;
    if (std::string kind = nonRegularKind(path); !kind.empty()) return fail(path + " is " + kind + ", not a file");
    fs::path dir = fs::path(path).parent_path();
    std::error_code ec;
    if (!dir.empty()) {
        fs::create_directories(dir, ec);
        if (ec) return fail("cannot make the folder " + dir.string() + ": " + ec.message());
    }
    if (std::string why; !writeAtomically(path, text, why)) return fail(why);
    dirty_ = false;
    return true;
}

// ---------------------------------------------------------------- values

const PrefsStore::Entry* PrefsStore::findEntry(std::string_view key) const {
    // The search gives the first key not less than the wanted one, so equality must still be
    // tested: with keys a and c, looking for b lands on c and gives null. The pointer holds until
    // entries_ next changes.
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const Entry& e, std::string_view k) { return e.key < k; });
    return it != entries_.end() && it->key == key ? &*it : nullptr;
}

// Finds the entry or inserts one where the order is kept, and marks the store dirty even if the
// setter then writes the same value. The reference must be used before another insertion or
// removal.
PrefsStore::Entry& PrefsStore::slot(std::string_view key) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const Entry& e, std::string_view k) { return e.key < k; });
    if (it == entries_.end() || it->key != key) {
        Entry e;
        e.key = std::string(key);
        it = entries_.insert(it, std::move(e));
    }
    dirty_ = true;
    return *it;
}

// A value stored as another kind counts as absent and is not converted: after setFloat with 3,
// this returns def.
int PrefsStore::getInt(std::string_view key, int def) const {
    const Entry* e = findEntry(key);
    return e && e->kind == Kind::Int ? e->intValue : def;
}

float PrefsStore::getFloat(std::string_view key, float def) const {
    const Entry* e = findEntry(key);
    return e && e->kind == Kind::Float ? e->floatValue : def;
}

std::string PrefsStore::getString(std::string_view key, const std::string& def) const {
    const Entry* e = findEntry(key);
    return e && e->kind == Kind::String ? e->stringValue : def;
}

// True for any kind, so a typed getter may still return its default for a key that exists.
bool PrefsStore::hasKey(std::string_view key) const { return findEntry(key) != nullptr; }

// A missing key leaves out unchanged.
bool PrefsStore::kindOf(std::string_view key, Kind& out) const {
    const Entry* e = findEntry(key);
    if (e) out = e->kind;
    return e != nullptr;
}

// The fields of the other kinds are reset, so an entry that changes kind carries no old value
// along.
void PrefsStore::setInt(std::string_view key, int v) {
    Entry& e = slot(key);
    e.kind = Kind::Int;
    e.intValue = v;
    e.floatValue = 0;
    e.stringValue.clear();
}

void PrefsStore::setFloat(std::string_view key, float v) {
    // Tested before slot is called, so a refusal keeps the old value, creates no entry and does
    // not mark the store dirty.
    if (!std::isfinite(v)) {
        // JSON has no NaN or infinity; storing one would damage the file.
        Log::warning(fmt::format("preferences: refused to store a non-finite float under '{}'", key));
        return;
    }
    Entry& e = slot(key);
    e.kind = Kind::Float;
    e.floatValue = v;
    e.intValue = 0;
    e.stringValue.clear();
}

void PrefsStore::setString(std::string_view key, std::string_view v) {
    Entry& e = slot(key);
    e.kind = Kind::String;
    e.stringValue = std::string(v);
    e.intValue = 0;
    e.floatValue = 0;
}

void PrefsStore::deleteKey(std::string_view key) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const Entry& e, std::string_view k) { return e.key < k; });
    // Deleting a missing key changes nothing and causes no save.
    if (it != entries_.end() && it->key == key) {
        entries_.erase(it);
        dirty_ = true;
    }
}

void PrefsStore::deleteAll() {
    // An already empty store is not marked dirty, which avoids a needless write.
    if (entries_.empty()) return;
    entries_.clear();
    dirty_ = true;
}

// Returns a copy, so the caller may change the store while walking the list.
std::vector<PrefsStore::Entry> PrefsStore::entries() const { return entries_; }

}  // namespace engine
