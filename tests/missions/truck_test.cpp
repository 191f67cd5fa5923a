// The delivery run's destinations and the truck's front and back volumes.
#include <gtest/gtest.h>

#include "engine/fx/mini_map.h"
#include "engine/physics/rigidbody.h"
#include "engine/vehicle/car_camera.h"
#include "mission_fixture.h"
#include "missions/TruckTrigerAnimation.h"
#include "progress/GameManager.h"

namespace missions_test {
namespace {

using engine::RigidbodyConstraints;

// Selects the variant of the delivery scene. The defaults give the second hand-over with its
// countdown; countInt 1 is the first hand-over, and 0 stands for a number that is neither.
// Clearing camera_has_car_camera leaves the vehicle camera without its CarCamera component.
struct Flags {
    int countInt = 2;
    bool AeroPlan = false, Level9 = false, L10Boo = false;
    bool camera_has_car_camera = true;
};

// Builds one scene that serves each variant, so that a test differs from the next just by its
// flags. The vehicles start 20 apart and well away from the destination at 100, so nothing is
// triggered until a test moves one there.
json DeliveryScene(const Flags& f) {
    // Several fields name the same object: SecondCarPlayer and SecondPlayerTransform are both
    // Car2, TruckPlayer and L93rdPlayer both Truck, camera and VehCAm both VehicleCam. Renaming an
    // object here means changing each field that refers to it.
    json fields = {{"countInt", f.countInt},
                   {"AeroPlan", f.AeroPlan},
                   {"Level9", f.Level9},
                   {"L10Boo", f.L10Boo},
                   {"Counter", "Panel/Digits"},
                   {"objTextCounterParent", "Panel"},
                   {"SecondCarPlayer", "Car2"},
                   {"camera", "VehicleCam"},
                   {"LoadSuport", "LoadSupport"},
                   {"SecondPoint", "SecondPoint"},
                   {"TCamera", "TruckCam"},
                   {"TruckPlayer", "Truck"},
                   {"destinationObj", "TruckDestination"},
                   {"OldTruc", "OldTruck"},
                   {"Playrer1stCar", "Car1"},
                   {"VehCAm", "VehicleCam"},
                   {"AeroplanController", "Aeroplane"},
                   {"AeroCam", "AeroCam"},
                   {"SecondPlayerTransform", "Car2"},
                   {"L93rdPlayer", "Truck"}};
    // The camera starts out following Car1, so a changed target shows that a hand-over took place.
    json cam = f.camera_has_car_camera ? Obj("VehicleCam", json::array({Comp("CarCamera", {{"target", "Car1"}})}))
                                       : Obj("VehicleCam");
    json car2 = Vehicle("Car2", "Player", 0, -20);
    json truck = Vehicle("Truck", "Player", 0, -40);
    // The truck starts inactive, so finding it active later proves that the hand-over switched it
    // on.
    truck["active"] = false;
    // The digits start as "-", a text the countdown does not write, so a test can tell an
    // untouched counter from one that has run.
    return json::array({Vehicle("Car1", "Player", 0, 0), car2, truck, Vehicle("Plane", "Plane", 0, -60), cam,
                        Obj("LoadSupport"), Obj("SecondPoint", json::array(), json::array(), false),
                        Obj("TruckCam", json::array(), json::array(), false),
                        Obj("TruckDestination", json::array(), json::array(), false), Obj("OldTruck"),
                        Obj("Aeroplane", json::array(), json::array(), false),
                        Obj("AeroCam", json::array(), json::array(), false),
                        Obj("Panel", json::array(), json::array({Label("Digits", "-")}), false),
                        Zone("Destination", 100, 0, json::array({Comp("TruckDestinationPoint", fields)}))});
}

// Shared helpers for driving a vehicle to the destination and looking at what the hand-over did to
// bodies and camera.
class TruckTest : public MissionTest {
protected:
    // Dereferences the component without a check, so the path must name an object that has a
    // Rigidbody.
    engine::Rigidbody& Body(const std::string& path) { return *obj(path).get_component<engine::Rigidbody>(); }
    // Needs the CarCamera component, so it must not be called in a scene built with
    // camera_has_car_camera false.
    engine::GameObject* Followed() { return obj("VehicleCam").get_component<engine::CarCamera>()->target.get(); }
    // Freezing beforehand makes a release visible: constraints of None afterwards can then come
    // from the hand-over alone.
    void FreezeSecondCar() { Body("Car2").set_constraints(RigidbodyConstraints::FreezeAll); }
    void FreezeTruck() { Body("Truck").set_constraints(RigidbodyConstraints::FreezeAll); }
    // Arrival is recognised by the destination losing its map marker. That works for each
    // hand-over, including those that leave the destination active. The result is the time of
    // arrival, from which the tests measure delays.
    double Arrive(const std::string& car) {
        return Enter(car, "Destination",
                     [&] { return !obj("Destination").get_component<engine::MiniMapMarker>(); });
    }
};

TEST_F(TruckTest, FirstHandOverStopsCarOneAndReleasesCarTwo) {
    Flags f;
    f.countInt = 1;
    Start(DeliveryScene(f));
    FreezeSecondCar();  // as the level's camera set-up leaves it
    // The car is given speed so that the zero velocity checked below shows a real stop.
    Body("Car1").set_velocity({0, 0, 8});
    const double arrived = Arrive("Car1");
    EXPECT_EQ(Body("Car1").constraints(), RigidbodyConstraints::FreezeAll);
    EXPECT_EQ(Body("Car1").velocity(), engine::vec3(0.0f));
    EXPECT_EQ(Body("Car2").constraints(), RigidbodyConstraints::None);
    EXPECT_EQ(Followed(), &obj("Car2"));
    EXPECT_FALSE(active("LoadSupport"));
    EXPECT_FALSE(active("SecondPoint"));
    const double gone = RunUntil([&] { return !active("Destination"); }, 3.0);
    // The destination switches itself off 2 s after the arrival.
    EXPECT_NEAR(gone - arrived, 2.0, 1.0 / 60 + 1e-9);
    RunGame(3.0);
    EXPECT_EQ(Body("Car1").constraints(), RigidbodyConstraints::FreezeAll);  // for the rest of the level
    EXPECT_FALSE(gm().isCompleted);
}

// The same hand-over with AeroPlan set: the camera still moves to Car2, but the load support stays
// and the second point appears, the reverse of the plain case.
TEST_F(TruckTest, FirstHandOverForTheAeroplaneRunKeepsTheLoadAndShowsTheNextPoint) {
    Flags f;
    f.countInt = 1;
    f.AeroPlan = true;
    Start(DeliveryScene(f));
    Arrive("Car1");
    EXPECT_TRUE(active("LoadSupport"));
    EXPECT_TRUE(active("SecondPoint"));
    EXPECT_EQ(Followed(), &obj("Car2"));
}

// The digits read 3 on arrival, 2 after one second and 1 after two. The level completes at three
// seconds with 1 still showing, so a 0 is not displayed.
TEST_F(TruckTest, SecondHandOverCountsThreeTwoOneAndCompletes) {
    Start(DeliveryScene(Flags{}));
    const double arrived = Arrive("Car2");
    EXPECT_EQ(Body("Car2").constraints(), RigidbodyConstraints::FreezeAll);
    EXPECT_TRUE(active("Panel"));
    EXPECT_EQ(Text("Panel/Digits"), "3");
    RunGame(1.0);
    EXPECT_EQ(Text("Panel/Digits"), "2");
    RunGame(1.0);
    EXPECT_EQ(Text("Panel/Digits"), "1");
    const double done = RunUntil([&] { return Completed(); }, 2.0);
    EXPECT_NEAR(done - arrived, 3.0, 1.0 / 60 + 1e-9);
    EXPECT_EQ(Text("Panel/Digits"), "1");
    EXPECT_FALSE(active("Aeroplane"));
}

// With Level9 set, the second hand-over passes control to the truck in place of the countdown:
// both cars and the old truck go, and the truck, its camera and its own destination appear.
TEST_F(TruckTest, TheTruckTakesOverWithoutACountdown) {
    Flags f;
    f.Level9 = true;
    Start(DeliveryScene(f));
    FreezeTruck();
    const double arrived = Arrive("Car2");
    EXPECT_EQ(Followed(), &obj("Truck"));
    EXPECT_EQ(Body("Truck").constraints(), RigidbodyConstraints::None);
    EXPECT_TRUE(active("Truck"));
    EXPECT_TRUE(active("TruckDestination"));
    EXPECT_TRUE(active("TruckCam"));
    EXPECT_FALSE(active("OldTruck"));
    EXPECT_FALSE(active("Car2"));
    EXPECT_FALSE(active("Car1"));
    EXPECT_FALSE(active("Panel"));
    const double cam_off = RunUntil([&] { return !active("TruckCam"); }, 2.0);
    // The truck camera is a short insert that ends one second after the arrival.
    EXPECT_NEAR(cam_off - arrived, 1.0, 1.0 / 60 + 1e-9);
    // Five seconds is longer than the three-second countdown, so one started by mistake would have
    // completed the level and changed the digits.
    RunGame(5.0);
    EXPECT_FALSE(gm().isCompleted);
    EXPECT_EQ(Text("Panel/Digits"), "-");
    EXPECT_TRUE(active("Destination"));  // the truck variant never deactivates it
}

// The countdown starts as usual, but the destination goes inactive at 1.5 s, before the step to 1
// that would fall at 2 s. The digits therefore stay at 2 and the level does not complete.
TEST_F(TruckTest, TheAeroplaneSwitchEndsTheCountdownAtTwo) {
    Flags f;
    f.L10Boo = true;
    Start(DeliveryScene(f));
    const double arrived = Arrive("Car2");
    EXPECT_TRUE(active("Panel"));
    EXPECT_EQ(Text("Panel/Digits"), "3");
    EXPECT_FALSE(active("VehicleCam"));
    EXPECT_TRUE(active("AeroCam"));
    EXPECT_TRUE(active("Aeroplane"));
    // 1.2 s lies between the step to 2 at 1.0 s and the switch-off at 1.5 s.
    RunGame(1.2);
    EXPECT_EQ(Text("Panel/Digits"), "2");
    const double gone = RunUntil([&] { return !active("Destination"); }, 1.0);
    EXPECT_NEAR(gone - arrived, 1.5, 1.0 / 60 + 1e-9);
    RunGame(5.0);
    EXPECT_EQ(Text("Panel/Digits"), "2");
    EXPECT_FALSE(gm().isCompleted);
}

// With both flags set, the truck and the aeroplane both appear and the panel stays hidden. Unlike
// the truck variant alone, the destination does go inactive.
TEST_F(TruckTest, TruckAndAeroplaneTogetherRunNoCountdown) {
    Flags f;
    f.Level9 = f.L10Boo = true;
    Start(DeliveryScene(f));
    Arrive("Car2");
    EXPECT_TRUE(active("Truck"));
    EXPECT_TRUE(active("Aeroplane"));
    EXPECT_FALSE(active("Panel"));
    RunGame(5.0);
    EXPECT_FALSE(active("Destination"));
    EXPECT_EQ(Text("Panel/Digits"), "-");
    EXPECT_FALSE(gm().isCompleted);
}

TEST_F(TruckTest, AnyOtherHandOverNumberFreezesAndTakesTheMarkerOffOnly) {
    Flags f;
    f.countInt = 0;
    Start(DeliveryScene(f));
    // Car2 is frozen so that its staying frozen shows that no release took place.
    FreezeSecondCar();
    Arrive("Car1");
    EXPECT_EQ(Body("Car1").constraints(), RigidbodyConstraints::FreezeAll);
    EXPECT_EQ(Body("Car2").constraints(), RigidbodyConstraints::FreezeAll);
    EXPECT_EQ(Followed(), &obj("Car1"));
    EXPECT_TRUE(active("LoadSupport"));
    EXPECT_FALSE(active("Panel"));
    // Longer than both the 2 s switch-off and the 3 s countdown, so neither has been started.
    RunGame(4.0);
    EXPECT_TRUE(active("Destination"));
    EXPECT_FALSE(gm().isCompleted);
}

// The missing component must cost no more than the change of camera target. Car2 is still
// released, the load support still goes, and the destination still switches off after 2 s.
TEST_F(TruckTest, ACameraWithoutTheVehicleCameraSkipsTheFollowStepOnly) {
    Flags f;
    f.countInt = 1;
    f.camera_has_car_camera = false;
    Start(DeliveryScene(f));
    FreezeSecondCar();
    Arrive("Car1");
    EXPECT_EQ(Body("Car2").constraints(), RigidbodyConstraints::None);
    EXPECT_FALSE(active("LoadSupport"));
    RunGame(2.1);
    EXPECT_FALSE(active("Destination"));
}

TEST_F(TruckTest, OtherTagsAreIgnored) {
    Start(DeliveryScene(Flags{}));
    // Uses Place and not Arrive, because Arrive waits for the marker to go, which must not happen
    // for this tag.
    Place("Plane", 100, 0, 0);
    RunGame(4.0);
    EXPECT_NE(obj("Destination").get_component<engine::MiniMapMarker>(), nullptr);
    EXPECT_FALSE(active("Panel"));
}

// --- front and back volumes -----------------------------------------------------------------

json VolumeScene(const char* kind) {
    // Here the label stands at the top level, so its path is "Digits" and not "Panel/Digits" as in
    // the delivery scene.
    return json::array({Vehicle("Truck", "Player", 0, 0), Label("Digits", "-"),
                        Zone("Volume", 100, 0,
                             json::array({Comp("TruckTrigerAnimation", {{"triggerType", kind}, {"Counter", "Digits"}})}),
                             false)});
}

TEST_F(MissionTest, AFrontVolumeLogsWhileThePlayerStaysAndClearsT0WhenItLeaves) {
    Start(VolumeScene("Front"));
    // Set beforehand so that the clearing on exit can be seen.
    gm().t0 = true;
    Place("Truck", 100, 0, 0);
    for (int i = 0; i < 10; ++i) frame(0.02);  // one physics step a frame
    const int stays = count_logged("PlayerEntertfront");
    // Ten steps are run, but nine messages are accepted as well, since the first step may register
    // the contact without yet counting as a stay.
    EXPECT_GE(stays, 9);
    EXPECT_LE(stays, 10);
    EXPECT_TRUE(gm().t0);
    Place("Truck", 0, 0, 0);
    frames(3, 0.02);
    EXPECT_EQ(count_logged("PlayerEnterDownFrnt"), 1);
    EXPECT_FALSE(gm().t0);
    // The count has not grown, so the stay message stops once the truck has left.
    EXPECT_EQ(count_logged("PlayerEntertfront"), stays);
}

// The same entry and exit as for the front volume, but neither message appears and t0 keeps its
// value.
TEST_F(MissionTest, ABackVolumeNeverLogs) {
    Start(VolumeScene("Back"));
    gm().t0 = true;
    Place("Truck", 100, 0, 0);
    RunGame(0.5);
    Place("Truck", 0, 0, 0);
    RunGame(0.5);
    EXPECT_FALSE(logged("PlayerEntertfront"));
    EXPECT_FALSE(logged("PlayerEnterDownFrnt"));
    EXPECT_TRUE(gm().t0);
}

TEST_F(MissionTest, WhileFuncCountsThreeTwoOneAndKeepsOne) {
    Start(VolumeScene("Back"));
    // Called directly, with no vehicle in the volume: the count does not depend on the trigger.
    obj("Volume").get_component<TruckTrigerAnimation>()->whileFunc();
    EXPECT_EQ(Text("Digits"), "3");
    // The extra 0.05 s moves the samples to 1.05 s and 2.05 s, just past each change and not right
    // on it.
    RunGame(1.05);
    EXPECT_EQ(Text("Digits"), "2");
    RunGame(1.0);
    EXPECT_EQ(Text("Digits"), "1");
    // Runs well beyond the point where a next step would fall. The 1 stays and, unlike the
    // delivery countdown, the level is not completed.
    RunGame(3.0);
    EXPECT_EQ(Text("Digits"), "1");
    EXPECT_FALSE(gm().isCompleted);
}

}  // namespace
}  // namespace missions_test
