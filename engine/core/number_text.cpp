#include "engine/core/number_text.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>

namespace engine {

bool parseDouble(std::string_view text, double& out) {
#if defined(__cpp_lib_to_chars) || !defined(_LIBCPP_VERSION)
    double v = 0;
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || stop != end) return false;
    out = v;
    return true;
#else
    // An older libc++ (the browser build's) reads no floating point with from_chars: strtod reads
    // the same forms once what it takes and from_chars does not (spaces, '+', hexadecimal) is
    // turned away first.
    if (text.empty() || text.front() == '+' || text.find_first_of(" \t\n\v\f\rxX") != std::string_view::npos) return false;
    const std::string copy(text);
    char* stop = nullptr;
    errno = 0;
    const double v = std::strtod(copy.c_str(), &stop);
    if (stop != copy.c_str() + copy.size() || errno == ERANGE) return false;
    out = v;
    return true;
#endif
}

}  // namespace engine
