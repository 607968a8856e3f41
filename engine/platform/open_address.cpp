/*
 * Checks a web address, records it and passes it to the installed opener. The checks and the
 * record are in the base class, and a platform supplies only the final step, so an address cannot
 * reach the platform unchecked. One opener is shared by the process and is made on first use.
 */
#include "engine/platform/open_address.h"

#include <cctype>

#include <SDL.h>

#include "engine/core/log.h"

namespace engine {

bool isOpenableAddress(std::string_view a) {
    // The prefix must be given in lower case, since only the address is lowered.
    auto startsNoCase = [&](std::string_view prefix) {
        if (a.size() < prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != prefix[i]) return false;
        return true;
    };
    size_t rest = 0;
    if (startsNoCase("https://")) rest = 8;
    else if (startsNoCase("http://")) rest = 7;
    else return false;
    if (a.size() <= rest || a[rest] == '/' || a[rest] == '?' || a[rest] == '#') return false;  // no host
    for (char ch : a) {
        auto c = static_cast<unsigned char>(ch);
        // Bytes from 0x80 up pass, so UTF-8 text is accepted.
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '\\' || c == '`') return false;
    }
    return true;
}

namespace {
std::unique_ptr<AddressOpener>& slot() {
    static std::unique_ptr<AddressOpener> o;
    return o;
}

class DesktopAddressOpener : public AddressOpener {
protected:
    bool platformOpen(const std::string& address) override {
        if (SDL_OpenURL(address.c_str()) != 0) {
            Log::warning("Could not open address '" + address + "': " + SDL_GetError());
            return false;
        }
        return true;
    }
};
}  // namespace

AddressOpener& AddressOpener::instance() {
    // The plain base class is the headless opener: its platformOpen does nothing and reports
    // success.
    if (!slot()) slot() = std::make_unique<AddressOpener>();
    return *slot();
}

// The previous opener is destroyed with its list of addresses, so references from instance() must
// not be kept across this call.
void AddressOpener::setInstance(std::unique_ptr<AddressOpener> opener) { slot() = std::move(opener); }

bool AddressOpener::open(std::string_view address) {
    // A string_view need not end in a null character, which SDL needs.
    std::string a(address);
    if (!isOpenableAddress(address)) {
        // Keep the log line short and printable whatever the address holds.
        std::string shown;
        for (char ch : a.substr(0, 120)) shown += (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ? '?' : ch;
        Log::warning("Refused to open address '" + shown + "': only http and https addresses are opened");
        return false;
    }
    // Recorded before the platform is asked, so an address it fails to open is listed too.
    opened_.push_back(a);
    Log::info("Opening address " + a);
    return platformOpen(a);
}

std::unique_ptr<AddressOpener> makeDesktopAddressOpener() { return std::make_unique<DesktopAddressOpener>(); }

}  // namespace engine
