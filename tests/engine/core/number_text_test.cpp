// Numbers read from command-line and console text: the whole text is the number or it is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/core/number_text.h"

namespace engine {
namespace {

TEST(NumberText, TheWholeTextIsOneNumberOrNone) {
    struct Case {
        const char* text;
        std::optional<double> value;  // none: refused; NAN: a NaN
    };
    const Case cases[] = {
        {"1.5", 1.5},   {"-2e3", -2000}, {"0", 0},      {".25", 0.25},    {"nan", NAN},
        {"", {}},       {" 1", {}},      {"1 ", {}},    {"+1", {}},       {"1x", {}},
        {"0x10", {}},   {"1e999", {}},   {"--1", {}},   {"1,5", {}},
    };
    for (const Case& c : cases) {
        double v = 42;
        const bool ok = parseDouble(c.text, v);
        EXPECT_EQ(ok, c.value.has_value()) << "'" << c.text << "'";
        if (!c.value) {
            EXPECT_EQ(v, 42) << "a refused text leaves the value alone: '" << c.text << "'";
        } else if (std::isnan(*c.value)) {
            EXPECT_TRUE(std::isnan(v)) << c.text;
        } else {
            EXPECT_EQ(v, *c.value) << c.text;
        }
    }
}

}  // namespace
}  // namespace engine
