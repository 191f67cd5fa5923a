#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/engine_fixture.h"

using namespace engine;
using skyrun_test::EngineTest;

namespace {

// The lookup remembers, per class, whether it is what was asked for; these classes make
// wrong memories show: siblings under one base, a second base beside Component, and more
// classes than are remembered at once.
class Base : public Component {};
class Left : public Base {};
class Right : public Base {};
struct Extra {
    virtual ~Extra() = default;
    int mark = 7;
};
class Mixed : public Component, public Extra {};
template <int N>
class Numbered : public Component {};

}  // namespace

class FindingComponentsTest : public EngineTest {
protected:
    template <int N>
    static void add_one(Scene& s) {
        s.create_object("N" + std::to_string(N)).add_component<Numbered<N>>();
    }
    template <int... N>
    static void add_all(Scene& s, std::integer_sequence<int, N...>) {
        (add_one<N>(s), ...);
    }
    template <int... N>
    void expect_each_finds_only_its_own(std::integer_sequence<int, N...>) {
        (expect_finds_only_its_own<N>(), ...);
    }
    template <int N>
    void expect_finds_only_its_own() {
        GameObject* go = scene().find("N" + std::to_string(N));
        ASSERT_NE(go, nullptr);
        EXPECT_NE(go->get_component<Numbered<N>>(), nullptr) << N;
        EXPECT_EQ(go->get_component<Numbered<(N + 1) % 20>>(), nullptr) << N;
        EXPECT_EQ(go->get_component<Base>(), nullptr) << N;
    }
};

TEST_F(FindingComponentsTest, EachClassIsFoundAsItselfAndItsBasesAndNothingElse_AskedAgainAndAgain) {
    add_scene_code("A", [](Scene&) {});
    load("A");
    GameObject& a = scene().create_object("A");
    Left& left = a.add_component<Left>();
    Mixed& mixed = a.add_component<Mixed>();
    GameObject& b = scene().create_object("B");
    Right& right = b.add_component<Right>();
    add_all(scene(), std::make_integer_sequence<int, 20>());

    auto ask_all = [&] {
        EXPECT_EQ(a.get_component<Base>(), &left);
        EXPECT_EQ(b.get_component<Base>(), &right);
        EXPECT_EQ(a.get_component<Right>(), nullptr);
        EXPECT_EQ(b.get_component<Left>(), nullptr);
        EXPECT_EQ(a.get_component<Mixed>(), &mixed);
        EXPECT_EQ(b.get_component<Mixed>(), nullptr);
        // Reached through its second base, not through Component.
        Extra* extra = a.get_component<Extra>();
        ASSERT_EQ(extra, static_cast<Extra*>(&mixed));
        EXPECT_EQ(extra->mark, 7);
        EXPECT_EQ(b.get_component<Extra>(), nullptr);
        EXPECT_EQ(a.get_components<Component>().size(), 2u);
        EXPECT_EQ(a.get_components<Base>(), std::vector<Base*>{&left});
        EXPECT_EQ(eng().find_all<Base>().size(), 2u);
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ask_all();
        // Twenty classes more than fill what is remembered; the first answers must stay right.
        expect_each_finds_only_its_own(std::make_integer_sequence<int, 20>());
    }
}
