// The browser build's address opener: a new tab, apart from the game's page (no opener, no
// referrer), so the game keeps running behind it. The address was checked before (http and
// https only), so nothing but a web page can open.
#include <emscripten.h>

#include "engine/platform/open_address.h"

namespace engine {

namespace {

// With "noopener" the browser hands back no window even when it opened one, so a popup
// blocker cannot be told from a tab that opened: the page hears of each address instead.
EM_JS(void, td_open_tab, (const char* address), {
    var a = UTF8ToString(address);
    window.open(a, '_blank', 'noopener,noreferrer');
    if (Module.onOpenAddress) Module.onOpenAddress(a);
});

class WebAddressOpener : public AddressOpener {
protected:
    bool platformOpen(const std::string& address) override {
        td_open_tab(address.c_str());
        return true;
    }
};

}  // namespace

std::unique_ptr<AddressOpener> makeWebAddressOpener() { return std::make_unique<WebAddressOpener>(); }

}  // namespace engine
