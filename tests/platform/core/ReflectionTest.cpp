/*
 * Checks how types describe their fields and operations to the type registry, and how a derived
 * type reaches what its base registered. Gear, Machine and Crane do so in static reflect
 * functions, and the tests read the resulting TypeInfo back. The registry is shared by the tests,
 * so each one adds the types it needs and relies on a repeated add under the same name being
 * harmless.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace lh::test {
namespace {

struct Gear {
    float ratio = 1;
    int teeth = 0;
    static void reflect(RecordBuilder<Gear>& b) { b.field<&Gear::ratio>().field<&Gear::teeth>(); }
};

class Machine : public Component {
  public:
    static inline int count = 0;
    float speed = 0;
    struct Settings {
        float torque = 0;
    } settings;
    std::vector<Gear> gears;
    void Stop() {}
    // Call order matters: unit and range apply to the field named just before them, here speed.
    // The two-pointer form registers a nested value under its last member's name, "torque". The
    // final call gives speed a second entry, "top_speed", which does not inherit the range.
    static void reflect(TypeBuilder<Machine>& b) {
        b.field<&Machine::speed>()
            .unit("m/s")
            .range(0, 40)
            .field<&count>()
            .field<&Machine::settings, &Settings::torque>()
            .field<&Machine::gears>()
            .field("top_speed", &Machine::speed);
        b.op<&Machine::Stop>();
    }
};

class Crane : public Machine {
  public:
    float reach = 0;
    void Lift() {}
    static void reflect(TypeBuilder<Crane>& b) {
        // state() marks reach, the field just before it, and base<Machine>() is what lets lookups
        // on Crane find speed and Stop.
        b.base<Machine>().field<&Crane::reach>().state();
        b.op<&Crane::Lift>();
    }
};

class Impostor : public Component {};

std::vector<std::string> names(const std::vector<FieldInfo>& fields) {
    std::vector<std::string> out;
    for (auto& f : fields)
        out.push_back(f.name);
    return out;
}

TEST(ReflectionTest, FieldNamesComeFromTheMemberOnceAndHintsStayWithTheirField) {
    const TypeInfo& t = TypeRegistry::get().add<Machine>("Machine");
    EXPECT_EQ(names(t.fields),
              (std::vector<std::string>{"speed", "count", "torque", "gears", "top_speed"}));
    const FieldInfo* speed = t.field("speed");
    EXPECT_EQ(speed->unit, "m/s");
    EXPECT_TRUE(speed->hasRange);
    EXPECT_EQ(speed->maxValue, 40);
    EXPECT_TRUE(t.field("count")->isStatic);
    EXPECT_FALSE(t.field("top_speed")->hasRange);
    const FieldInfo* gears = t.field("gears");
    ASSERT_EQ(gears->kind, FieldKind::List);
    EXPECT_EQ(gears->element->kind, FieldKind::Record);
    EXPECT_EQ(names(*gears->element->record), (std::vector<std::string>{"ratio", "teeth"}));
    ASSERT_NE(t.op("Stop"), nullptr);
}

TEST(ReflectionTest, ADerivedTypeSeesItsBaseFieldsOperationsAndLookups) {
    TypeRegistry::get().add<Machine>("Machine");
    const TypeInfo& t = TypeRegistry::get().add<Crane>("Crane");
    EXPECT_EQ(t.base, &TypeRegistry::get().info<Machine>());
    EXPECT_NE(t.field("speed"), nullptr);
    EXPECT_NE(t.op("Stop"), nullptr);
    EXPECT_NE(t.op("Lift"), nullptr);
    EXPECT_EQ(t.field("reach")->usage, FieldUsage::State);

    SceneObject o("Yard");
    Crane* c = o.addComponent<Crane>();
    c->speed = 3;
    const FieldInfo* speed = t.field("speed");
    // The field was declared on Machine but is read from a Crane through its Component pointer, so
    // this shows that address() finds the member in a derived object too. The cast is right only
    // because speed is a float.
    EXPECT_EQ(*static_cast<float*>(speed->address(static_cast<Component*>(c))), 3);
    EXPECT_EQ(o.getComponent<Machine>(), c);
    EXPECT_EQ(o.getComponent(TypeRegistry::get().info<Machine>()), c);
    EXPECT_EQ(o.getComponent(TypeRegistry::get().info<Crane>()), c);
}

TEST(ReflectionTest, ATakenTypeNameOrASecondNameIsRefusedAtRegistration) {
    TypeRegistry::get().add<Machine>("Machine");
    EXPECT_NO_THROW(TypeRegistry::get().add<Machine>("Machine"));
    try {
        // Impostor differs from the type that holds the name, so the add must throw, and the
        // message must quote the name.
        TypeRegistry::get().add<Impostor>("Machine");
        FAIL() << "a second type took the name";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("\"Machine\""), std::string::npos) << e.what();
    }
    EXPECT_THROW(TypeRegistry::get().add<Machine>("Engine"), std::logic_error);
    // The refused adds must leave the first registration as it was, and Impostor must stay
    // unknown.
    EXPECT_EQ(TypeRegistry::get().find("Machine")->type, std::type_index(typeid(Machine)));
    EXPECT_THROW(TypeRegistry::get().info<Impostor>(), std::logic_error);
}

} // namespace
} // namespace lh::test
