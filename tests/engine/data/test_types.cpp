/*
 * Registers the test components with the type registry, under the field names the data files use,
 * along with a loader that turns a "<path>.txt" file into a TestAsset. Registration has to run
 * before a template naming these types is loaded. TestProbe's callbacks share one process-wide
 * list of events, which keeps its entries until something clears it.
 */
#include "tests/engine/data/test_types.h"

#include <fstream>
#include <sstream>

namespace datatest {

std::vector<std::string>& events() {
    static std::vector<std::string> e;
    return e;
}

// A null target is logged as "-", so the entry shows whether the reference was already filled in
// when onCreate ran: "Root:create:Kid" or "Root:create:-".
void TestProbe::onCreate() {
    GameObject* t = target.get();
    events().push_back(gameObject().name() + ":create:" + (t ? t->name() : "-"));
}

void registerTestTypes() {
    // Guards the process-wide registry against a second registration, as each test calls this
    // again.
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = TypeRegistry::instance();
    r.add<TestProbe>("TestProbe").field("target", &TestProbe::target).field("peer", &TestProbe::peer).field("speed", &TestProbe::speed)
        .state("hits", &TestProbe::hits);
    r.add<TestAll>("TestAll")
        .field("flag", &TestAll::flag)
        .field("count", &TestAll::count)
        .field("ratio", &TestAll::ratio)
        .field("label", &TestAll::label)
        .field("offset", &TestAll::offset)
        .field("turn", &TestAll::turn)
        .field("tint", &TestAll::tint)
        .field("mood", &TestAll::mood)
        .field("other", &TestAll::other)
        .field("probe", &TestAll::probe)
        .field("counts", &TestAll::counts)
        .field("others", &TestAll::others)
        .field("asset", &TestAll::asset);
    r.add<TestGrouped>("TestGrouped")
        .field("before", &TestGrouped::before)
        .group("motion", &TestGrouped::motion)
        .field("after", &TestGrouped::after);
    r.add<TestBase>("TestBase").field("baseValue", &TestBase::baseValue);
    r.add<TestDerived>("TestDerived").base<TestBase>().field("extra", &TestDerived::extra);
    Resources::registerLoader<TestAsset>([](const std::string&, const std::string& fileBase, std::string& err) -> std::shared_ptr<Resource> {
        std::ifstream in(fileBase + ".txt");
        if (!in) return nullptr;  // Resources reports the missing asset
        std::ostringstream ss;
        ss << in.rdbuf();
        auto a = std::make_shared<TestAsset>();
        a->text = ss.str();
        return a;
    });
}

}  // namespace datatest
