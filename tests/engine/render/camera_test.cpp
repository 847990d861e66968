// Cameras: which virtual camera is live, and screen-world conversions.
#include <gtest/gtest.h>

#include "engine/look/camera.h"
#include "tests/support/test_world.h"

namespace lt::test {
namespace {

// Checks that stepping the world puts the main camera where the live virtual camera is, and that
// pixels and world points convert into each other. The fixture makes the one real camera; vcam
// adds virtual ones with their own place, priority and field of view, so the real camera's values
// after a step show which was chosen.
struct CameraWorld : TestWorld {
    Camera* cam;
    CameraWorld() : TestWorld(true) {
        Object* o = world->create_object("Main Camera");
        o->set_tag("MainCamera");
        cam = o->add_component<Camera>();
    }
    VirtualCamera* vcam(const std::string& name, int priority, vec3 at, float fov) {
        Object* o = world->create_object(name);
        o->transform().set_position(at);
        auto* v = o->add_component<VirtualCamera>();
        v->priority = priority;
        v->field_of_view = fov;
        return v;
    }
};

TEST(Camera, FollowsTheHighestPriorityAndTiesGoToTheMostRecentlyLive) {
    CameraWorld t;
    VirtualCamera* a = t.vcam("A", 1, {1, 0, 0}, 40);
    VirtualCamera* b = t.vcam("B", 0, {2, 0, 0}, 50);
    t.step();
    EXPECT_EQ(t.cam->transform().position(), vec3(1, 0, 0));
    EXPECT_FLOAT_EQ(t.cam->field_of_view, 40);
    // Both now have priority 0. The camera followed a until now, yet b wins: being followed does
    // not count as becoming live.
    a->priority = 0;
    t.step();
    EXPECT_EQ(t.cam->transform().position(), vec3(2, 0, 0)) << "a tie at start: the later one";
    b->object().set_active(false);
    t.step();
    EXPECT_EQ(t.cam->transform().position(), vec3(1, 0, 0));
    b->object().set_active(true);
    t.step();
    EXPECT_EQ(t.cam->transform().position(), vec3(2, 0, 0)) << "b became live again most recently";
    // b was created later, so creation order alone would keep the camera at x = 2; a wins the tie
    // by going away and coming back.
    a->object().set_active(false);
    t.step();
    a->object().set_active(true);
    t.step();
    EXPECT_EQ(t.cam->transform().position(), vec3(1, 0, 0));
}

TEST(Camera, ScreenRaysMatchWorldToScreen) {
    CameraWorld t;
    t.cam->transform().set_position({0, 10, -10});
    t.cam->transform().set_euler_angles({45, 0, 0});
    const vec2 screen{1080, 1920};
    const Ray centre = t.cam->screen_point_to_ray({540, 960}, screen);
    EXPECT_NEAR(glm::length(centre.direction - t.cam->transform().forward()), 0, 1e-5);
    // Two opposite corners and an off-centre point go out to depth 12 and back; world_to_screen
    // returns the depth in z.
    for (vec2 px : {vec2(0, 0), vec2(1080, 1920), vec2(200, 1500)}) {
        const vec3 w = t.cam->screen_to_world(px, 12.0f, screen);
        const vec3 back = t.cam->world_to_screen(w, screen);
        EXPECT_NEAR(back.x, px.x, 0.05);
        EXPECT_NEAR(back.y, px.y, 0.05);
        EXPECT_NEAR(back.z, 12.0f, 1e-3);
    }
    // The top of the screen looks higher than the bottom.
    EXPECT_GT(t.cam->screen_point_to_ray({540, 0}, screen).direction.y,
              t.cam->screen_point_to_ray({540, 1920}, screen).direction.y);
}

}  // namespace
}  // namespace lt::test
