// Every basic field type reads from data, writes back the same value, survives a copy of its
// object, and refuses a value of the wrong type with the field's path.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/engine/data/test_types.h"
#include "tests/support/headless.h"

using namespace engine;
using namespace datatest;

namespace {

// The first three value columns hold JSON text, so strings carry their own quotes. Only error is
// plain text, and it is matched as a part of the message.
struct Row {
    const char* field;
    const char* value;    // as written in the file
    const char* written;  // as the codec writes it back
    const char* bad;      // a wrong value
    const char* error;    // what the error says about it
};

// A written value may differ from the one read where the codec fills in or normalises: [1, 0.5, 0]
// comes back with an alpha of 1.0, and the path "Kid", found from Root, comes back as the full
// "Root/Kid". A field may have several rows, as other does for a path and for null.
const Row kRows[] = {
    {"flag", "true", "true", "1", "expected true or false"},
    {"count", "-42", "-42", "4.5", "expected an integer"},
    {"ratio", "0.25", "0.25", "\"x\"", "expected a number"},
    {"label", "\"héllo\"", "\"héllo\"", "3", "expected a string"},
    {"offset", "[1, -2.5, 3]", "[1.0, -2.5, 3.0]", "[1, 2]", "expected a 3-vector"},
    {"turn", "[30, 45, 10]", "[30.0, 45.0, 10.0]", "{}", "expected Euler angles in degrees"},
    {"tint", "[1, 0.5, 0]", "[1.0, 0.5, 0.0, 1.0]", "[1]", "expected a colour"},
    {"mood", "2", "2", "\"Cross\"", "expected an integer"},
    {"other", "\"Kid\"", "\"Root/Kid\"", "7", "expected an object path (string) or null"},
    {"probe", "\"Kid\"", "\"Root/Kid\"", "\".\"", "object 'Root' has no TestProbe"},
    {"counts", "[3, 1, 2]", "[3, 1, 2]", "[3, null]", "/counts/1: expected an integer"},
    {"others", "[\".\", null, \"Kid\"]", "[\"Root\", null, \"Root/Kid\"]", "\"Kid\"", "expected an array"},
    {"asset", "\"Assets/Note\"", "\"Assets/Note\"", "\"Assets/None\"", "missing asset 'Assets/None'"},
    {"other", "null", "null", "\"\"", "empty object path"},
};

// Each row is loaded into the same small tree: Root with a TestAll, and a child Kid with a
// TestProbe. The reference rows depend on those names and on where the probe sits.
class Codecs : public ::testing::Test {
protected:
    void SetUp() override {
        registerTestTypes();
        h.data().write("Assets/Note.txt", "hello");
    }
    // The value is spliced in unquoted, so it must already be JSON. Kid carries the only
    // TestProbe, which is why "Kid" suits the probe field while "." (Root itself) is refused.
    static std::string templateWith(const std::string& field, const std::string& value) {
        return R"({"name": "Root", "components": [{"type": "TestAll", ")" + field + "\": " + value +
               R"(}], "children": [{"name": "Kid", "components": [{"type": "TestProbe"}]}]})";
    }
    // Goes through the registry's field, not the C++ member, so the codec itself is what gets
    // tested. The field must be registered for the component's type: the pointer is used without a
    // check.
    static Json written(const Component& c, const std::string& field) {
        const FieldInfo* f = TypeRegistry::instance().field(*TypeRegistry::instance().of(c), field);
        Json j;
        f->write(c, j);
        return j;
    }
    // Arrays of equal length are compared element by element so that the number tolerance reaches
    // nested values. Arrays of different lengths fall through to the exact comparison and fail
    // there.
    static void expectSame(const Json& got, const Json& want) {
        if (want.is_array() && got.is_array() && want.size() == got.size()) {
            for (size_t i = 0; i < want.size(); ++i) expectSame(got[i], want[i]);
        } else if (want.is_number() && got.is_number()) {
            // Exact equality would be too strict: turn goes from Euler degrees to a quaternion and
            // back, which leaves small rounding errors.
            EXPECT_NEAR(got.get<double>(), want.get<double>(), 1e-3);
        } else {
            EXPECT_EQ(got, want);
        }
    }
    test::HeadlessWorld h;
};

TEST_F(Codecs, EveryBasicTypeRoundTripsAndSurvivesACopy) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.field + std::string(" = ") + row.value);
        LoadResult r;
        auto t = h.templateFromJson(templateWith(row.field, row.value), "Codec.json", &r);
        ASSERT_TRUE(t) << r.message();
        GameObject& go = h.instantiate(*t);
        // Parsing the expected text keeps its spacing out of the comparison.
        Json want = Json::parse(row.written);
        expectSame(written(*go.component<TestAll>(), row.field), want);

        GameObject& copy = instantiate(go, Vec3(0.f), Quat(1, 0, 0, 0));
        // Handles are written as paths built from the current names, so a known root name gives
        // the copy's references a known start, which can be told from the original's.
        copy.setName("Copy");
        Json copied = written(*copy.component<TestAll>(), row.field);
        // References into the tree now name the copy's objects.
        std::string text = want.dump();
        // Ends because "Copy" does not contain "Root". For others, ["Root", null, "Root/Kid"]
        // becomes ["Copy", null, "Copy/Kid"]; rows without a reference pass through unchanged.
        for (size_t p; (p = text.find("Root")) != std::string::npos;) text.replace(p, 4, "Copy");
        expectSame(copied, Json::parse(text));
        // Both trees go before the next row, so no object named Root, Copy or Kid is left over for
        // its lookups.
        h.world().destroyImmediate(go);
        h.world().destroyImmediate(copy);
    }
}

TEST_F(Codecs, WrongValueOfEachTypeIsAnErrorAtItsField) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.field + std::string(" = ") + row.bad);
        LoadResult r;
        // A single bad field refuses the whole template, not just that field.
        EXPECT_EQ(h.templateFromJson(templateWith(row.field, row.bad), "Codec.json", &r), nullptr);
        ASSERT_EQ(r.errors.size(), 1u) << r.message();
        // rfind with position 0 matches only at the start, so this is a prefix test: file name,
        // then component index, then field. For counts the message goes on to the element, which
        // the row's own error text, "/counts/1: ...", checks.
        EXPECT_EQ(r.errors[0].rfind("Codec.json: /components/0/" + std::string(row.field), 0), 0u) << r.errors[0];
        EXPECT_NE(r.errors[0].find(row.error), std::string::npos) << r.errors[0];
    }
}

TEST_F(Codecs, EnumAndQuaternionValuesLandInTheComponent) {
    auto t = h.templateFromJson(templateWith("mood", "2"), "E.json");
    ASSERT_TRUE(t);
    GameObject& go = h.instantiate(*t);
    EXPECT_EQ(go.component<TestAll>()->mood, Mood::Cross);
    auto q = h.templateFromJson(templateWith("turn", "[0, 90, 0]"), "Q.json");
    ASSERT_TRUE(q);
    GameObject& g2 = h.instantiate(*q);
    // The file gives Euler degrees but the member is a quaternion, so the test looks at where it
    // turns the forward axis rather than at its four numbers.
    Vec3 fwd = g2.component<TestAll>()->turn * math::kForward;
    EXPECT_NEAR(fwd.x, 1, 1e-4);  // a positive yaw turns forward towards right
    EXPECT_NEAR(fwd.z, 0, 1e-4);
}

TEST_F(Codecs, FieldsOfBaseTypesAreReadThroughTheDerivedType) {
    // baseValue is registered on TestBase and extra on TestDerived. One flat JSON object sets
    // both.
    auto t = h.templateFromJson(R"({"components": [{"type": "TestDerived", "baseValue": 1.5, "extra": 3}]})", "D.json");
    ASSERT_TRUE(t);
    GameObject& go = h.instantiate(*t);
    auto* d = go.component<TestDerived>();
    ASSERT_TRUE(d);
    EXPECT_FLOAT_EQ(d->baseValue, 1.5f);
    EXPECT_EQ(d->extra, 3);
}

}  // namespace

// A group's members are fields under their own names: data files write them flat, a copy keeps
// them, a clip curve reaches a float one; the group's name reads and writes them all at once,
// but a data file may not use it.
TEST(FieldGroups, MembersAreFlatFieldsAndTheGroupReadsAndWritesThemAll) {
    // This is a plain TEST without the Codecs fixture, so it registers the types itself; a
    // repeated call does nothing.
    registerTestTypes();
    test::HeadlessWorld h;
    TypeRegistry& reg = TypeRegistry::instance();
    const TypeInfo& type = *reg.find("TestGrouped");
    std::vector<std::string> names;
    for (const FieldInfo* f : reg.allFields(type)) names.push_back(f->name);
    // The members stand where the group was registered, between before and after, and the name
    // "motion" is not in the list.
    EXPECT_EQ(names, (std::vector<std::string>{"before", "speed", "target", "after"}));

    LoadResult r;
    auto t = h.templateFromJson(R"({"name": "Root", "components": [{"type": "TestGrouped", "before": 1, "speed": 2.5,
        "target": "Kid", "after": 3}], "children": [{"name": "Kid"}]})", "Group.json", &r);
    ASSERT_TRUE(t) << r.message();
    GameObject& go = h.instantiate(*t);
    auto& g = *go.component<TestGrouped>();
    EXPECT_FLOAT_EQ(g.motion.speed, 2.5f);
    EXPECT_EQ(g.motion.target.get(), &go.transform().find("Kid")->gameObject());
    EXPECT_EQ(g.before, 1);
    EXPECT_EQ(g.after, 3);

    // Looking up by name does find the group, although the list of all fields leaves it out.
    const FieldInfo* group = reg.field(type, "motion");
    ASSERT_TRUE(group);
    Json j;
    group->write(g, j);
    EXPECT_EQ(j, Json::parse(R"({"speed": 2.5, "target": "Root/Kid"})"));
    // A bare context for calling read without a loader: it gathers the errors and answers every
    // object lookup with null. If the read below looked up the target it was not given, the handle
    // would be emptied and the check on it would fail.
    struct Ctx : FieldContext {
        std::string errors;
        void error(const std::string& m) override { errors += m + "\n"; }
        void push(std::string_view) override {}
        void pop() override {}
        void resolveObject(const std::string&, std::function<std::string(GameObject*)> apply) override { apply(nullptr); }
        std::shared_ptr<Resource> loadResource(std::type_index, const std::string&) override { return nullptr; }
    } ctx;
    EXPECT_TRUE(group->read(g, Json::parse(R"({"speed": 4})"), ctx)) << ctx.errors;
    EXPECT_FLOAT_EQ(g.motion.speed, 4);
    EXPECT_TRUE(g.motion.target);  // absent keys keep their values
    // A misspelt key is an error, not a key to skip, so a typo in a group cannot pass unnoticed.
    EXPECT_FALSE(group->read(g, Json::parse(R"({"sped": 5})"), ctx));
    EXPECT_NE(ctx.errors.find("unknown field"), std::string::npos);

    const FieldInfo* speed = reg.field(type, "speed");
    // A clip curve drives a field through these two accessors, so both must be set for a float
    // inside a group.
    ASSERT_TRUE(speed && speed->setFloat && speed->getFloat);
    speed->setFloat(g, 6);
    EXPECT_FLOAT_EQ(speed->getFloat(g), 6);
    EXPECT_FLOAT_EQ(g.motion.speed, 6);

    // Copied after speed was set to 6, so the copy must take the live value and not the template's
    // 2.5. Its target must move to the Kid under the copy.
    GameObject& copy = instantiate(go, Vec3(0.f), Quat(1, 0, 0, 0));
    auto& c = *copy.component<TestGrouped>();
    EXPECT_FLOAT_EQ(c.motion.speed, 6);
    EXPECT_EQ(c.motion.target.get(), &copy.transform().find("Kid")->gameObject());

    EXPECT_FALSE(h.templateFromJson(R"({"components": [{"type": "TestGrouped", "motion": {"speed": 2}}]})", "Bad.json", &r));
    ASSERT_EQ(r.errors.size(), 1u) << r.message();
    EXPECT_NE(r.errors[0].find("Bad.json: /components/0/motion"), std::string::npos) << r.errors[0];
    EXPECT_NE(r.errors[0].find("groups values that a data file writes one by one"), std::string::npos) << r.errors[0];
}
