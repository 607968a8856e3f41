#pragma once
// Where the application keeps its files, what it is called, and how it quits.
//
// The persistent data folder follows the XDG base directories on desktops:
// $XDG_DATA_HOME/towndefuse, or ~/.local/share/towndefuse when XDG_DATA_HOME is unset or not
// absolute. The preference file and the shared screenshot live there. Tests and tools may point
// it elsewhere with setPersistentDataPath. Main thread only.
#include <string>

namespace engine {

class AppPaths {
public:
    // The application identifier (store listings, platform bridges). Default "com.towndefuse.game".
    static const std::string& identifier();
    static void setIdentifier(std::string id);

    // The persistent data folder (not created here; writers create it when they first save).
    static std::string persistentDataPath();
    // Overrides the folder; an empty string restores the default.
    static void setPersistentDataPath(std::string dir);
    // The default preference file: <persistent data folder>/prefs.json.
    static std::string defaultPrefsFile();

    // Asks the running world to quit at the end of this frame with `code` as exit status.
    static void quit(int code = 0);
};

}  // namespace engine
