#pragma once
// Opens a web address in the platform's browser (or store app) through SDL, never a shell.
// Only http and https addresses with a host are opened; anything else (other schemes, spaces,
// control characters) is refused with one log line. Headless, addresses are only recorded.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// True for "http://host..." or "https://host..." (scheme in any case) without whitespace or
// control characters.
bool isOpenableAddress(std::string_view address);

class AddressOpener {
public:
    virtual ~AddressOpener() = default;
    static AddressOpener& instance();
    // Installs the implementation (null: back to a fresh headless one).
    static void setInstance(std::unique_ptr<AddressOpener> opener);

    // Checks, records and hands the address on. False when refused or the platform failed.
    bool open(std::string_view address);
    // Addresses handed on so far (refused ones are not listed).
    const std::vector<std::string>& opened() const { return opened_; }

protected:
    virtual bool platformOpen(const std::string& address) { return true; }

private:
    std::vector<std::string> opened_;
};

std::unique_ptr<AddressOpener> makeDesktopAddressOpener();  // SDL_OpenURL
// The browser build: a new tab without opener or referrer (open_address_web.cpp).
std::unique_ptr<AddressOpener> makeWebAddressOpener();

// Short form: AddressOpener::instance().open(address).
inline bool openAddress(std::string_view address) { return AddressOpener::instance().open(address); }

}  // namespace engine
