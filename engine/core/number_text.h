#pragma once
// A number read from text (command lines, consoles): the whole text must be the number, in the
// form std::from_chars reads (no spaces, no leading '+', decimal or exponent notation; "inf"
// and "nan" are numbers too, which callers that need a finite value check).
#include <string_view>

namespace engine {

// False (out untouched) when the text is not exactly one number or it is out of double's range.
bool parseDouble(std::string_view text, double& out);

}  // namespace engine
