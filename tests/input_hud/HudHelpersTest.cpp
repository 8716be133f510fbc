#include <gtest/gtest.h>

#include "input_hud/ButtonVirtual.h"
#include "input_hud/CutoutMask.h"
#include "input_hud/FPSCounter.h"
#include "input_hud/MobileHUDAnimation.h"
#include "input_hud/PixelQualityScale.h"
#include "input_hud/ScreenKeys.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/Screen.h"
#include "platform/store/Settings.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/WidgetDrawList.h"
#include "tests/input_hud/ArmedHud.h"

namespace lh::test {
namespace {

// The scaler divides the size recorded on the first run; a store with half a record gets both
// keys anew from the current screen (1280x720 headless).
TEST_F(ArmedHud, TheQualityScaleDividesTheFirstRecordedSize) {
    using namespace screen_keys;
    struct Case {
        const char* what;
        int storedW, storedH; // 0: not stored
        float quality;
        int w, h;           // the resolution asked for
        int keptW, keptH;   // in the store afterwards
        const char* logged; // the log line
    } cases[] = {
        {"a fresh store", 0, 0, 1, 1280, 720, 1280, 720, "Resolution: Width: 1280Height: 720"},
        {"a recorded phone", 1080, 2340, 2, 540, 1170, 1080, 2340,
         "Resolution: Width: 540Height: 1170"},
        {"one and a half", 1920, 1080, 1.5f, 1280, 720, 1920, 1080,
         "Resolution: Width: 1280Height: 720"},
        {"only the width stored", 999, 0, 2, 640, 360, 1280, 720,
         "Resolution: Width: 640Height: 360"},
        {"a third truncates", 1000, 1000, 3, 333, 333, 1000, 1000,
         "Resolution: Width: 333Height: 333"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reload();
        Screen::forgetRequest();
        if (c.storedW) Settings::set(screenresolutionWid, c.storedW);
        if (c.storedH) Settings::set(screenresolutionHi, c.storedH);
        Log::clear();
        auto* q = engine->createObject("Scaler").addComponent<PixelQualityScale>();
        q->ResolutionQuality = c.quality;
        tick();
        ASSERT_TRUE(Screen::requested());
        EXPECT_EQ(*Screen::requested(), (Resolution{c.w, c.h, 60}));
        EXPECT_EQ(Settings::get(screenresolutionWid), c.keptW);
        EXPECT_EQ(Settings::get(screenresolutionHi), c.keptH);
        ASSERT_EQ(Log::lines().size(), 1u);
        EXPECT_EQ(Log::lines()[0], c.logged);
        EXPECT_EQ(q->start_current_resolution.width, c.keptW);
    }
    Screen::forgetRequest();
}

TEST_F(ArmedHud, TheFrameRateIsWrittenRedToGreen) {
    struct Case {
        float dt;
        const char* text;
        Color colour;
    } cases[] = {
        {0.05f, "20FPS", {2.0f / 3, 1.0f / 3, 0, 1}},
        {1.0f / 30, "29FPS", {1 - 29.0f / 60, 29.0f / 60, 0, 1}}, // just under 30, truncated
        {0.1f, "10FPS", {1 - 10.0f / 60, 10.0f / 60, 0, 1}},
        {0.005f, "200FPS", {0, 1, 0, 1}},
        {0, "0FPS", {1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        reload();
        obj("Hud/AllUI/FPS").setActive(true);
        engine->tick(c.dt); // its first frame asks for a refresh at once: the next frame's
        engine->tick(c.dt);
        const Text& t = label("FPS");
        EXPECT_EQ(t.text, c.text);
        EXPECT_NEAR(t.color.r, c.colour.r, 1e-5f);
        EXPECT_NEAR(t.color.g, c.colour.g, 1e-5f);
        EXPECT_EQ(t.color.b, 0);
    }
    // Then every RefreshRate (0.5 s): a slower frame between refreshes does not show.
    engine->tick(0.1f);
    engine->tick(0.05f);
    EXPECT_EQ(label("FPS").text, "0FPS");
    for (int i = 0; i < 20; ++i)
        engine->tick(0.025f);
    EXPECT_EQ(label("FPS").text, "40FPS");
}

// The body tagged as the player walks through two overlapping zones: each entry writes its
// message, and leaving either one hides the panel, even inside the other.
TEST_F(ArmedHud, TheMessageZoneShowsItsTextWhileThePlayerIsInside) {
    struct Step {
        float x;
        bool shown;
        const char* text;
    } steps[] = {
        {0, true, ""}, // the panel is as laid out, with nothing written
        {9, true, "A message zone\nIts text shows while you stand inside it"},
        {11, true, "Zone B"},
        {13, false, ""}, // left A, still in B
        {20, false, ""},
        {13, true, "Zone B"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.x);
        obj("Walker").setPosition({s.x, 1, 0});
        tick(3);
        EXPECT_EQ(shown("Hud/AllUI/MessagePanel"), s.shown);
        EXPECT_EQ(label("MessagePanel").text, s.text);
    }
    EXPECT_TRUE(comp<Rigidbody>("ZoneA").isKinematic) << "the volume stays where it is";
}

// A pressed control eases to the pressed look on unscaled time (so also while time is
// stopped) and back when let go.
TEST_F(ArmedHud, PressedControlsSwellAndLightUp) {
    hud().IsMobile = true;
    engine->time.timeScale = 0;
    tick();
    auto& jump = comp<ButtonVirtual>("Hud/MobileUI/Walking/JumpButton");
    Image& img = comp<Image>("Hud/MobileUI/Walking/JumpButton");
    EXPECT_NEAR(img.color.a, 0.5f, 1e-3f);
    engine->queuePointerDown(jump.object());
    tick();
    const float t = 3.0f / 60;
    EXPECT_NEAR(img.color.a, 0.5f + 0.5f * t, 1e-4f) << "one step of the ease";
    EXPECT_NEAR(img.object().localScale().x, 1 + 0.15f * t, 1e-4f);
    tick(300);
    EXPECT_NEAR(img.color.a, 1, 1e-3f);
    EXPECT_NEAR(img.object().localScale().x, 1.15f, 1e-3f);
    engine->queuePointerUp(jump.object());
    tick(300);
    EXPECT_NEAR(img.color.a, 0.5f, 1e-3f);
    EXPECT_NEAR(img.object().localScale().x, 1, 1e-3f) << "the right run button is set";

    SceneObject& stick = obj("Hud/MobileUI/Walking/Joystick");
    engine->queuePointerDown(stick, WidgetServer::current().screenRect(stick)->centre());
    tick(300);
    EXPECT_NEAR(stick.localScale().x, 1.15f, 1e-3f);
    EXPECT_NEAR(comp<Image>("Hud/MobileUI/Walking/Joystick").color.a, 1, 1e-3f);
    engine->queuePointerUp(stick);
    tick(300);
    EXPECT_NEAR(stick.localScale().x, 1, 1e-3f);
}

// The scope's cover is a cut-out: its lens writes the mask, the cover draws where the mask is
// not, and the mask ends after it.
TEST_F(ArmedHud, TheScopeCoverIsCutByTheLens) {
    CutoutMask cut;
    EXPECT_EQ(cut.materialForRendering(1).stencilComp, UiMaterial::NotEqual);
    EXPECT_EQ(cut.materialForRendering(1).stencilRef, 1);
    EXPECT_EQ(Image().materialForRendering(1).stencilComp, UiMaterial::Equal);
    EXPECT_FALSE(Image().materialForRendering(0).testsStencil()) << "under no mask";

    arm(true);
    gun().AimMode = WeaponAimMode::Scope;
    gun().ScopeTexture = "scope";
    player().IsAiming = true;
    tick();
    WidgetDrawList list;
    list.build(*engine, {1280, 720, 0});
    const auto& items = list.items();
    auto at = [&](const char* name, WidgetItem::Kind kind) {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].source && items[i].source->name == name && items[i].kind == kind)
                return int(i);
        return -1;
    };
    int lens = at("Scope", WidgetItem::Kind::Picture),
        cover = at("Cover", WidgetItem::Kind::Picture),
        end = at("Scope", WidgetItem::Kind::MaskEnd),
        cross = at("Crosshair", WidgetItem::Kind::Picture);
    ASSERT_GE(lens, 0);
    ASSERT_GE(cover, 0);
    EXPECT_TRUE(items[size_t(lens)].writesMask);
    EXPECT_EQ(items[size_t(lens)].sprite, "scope");
    EXPECT_EQ(items[size_t(cover)].material.stencilComp, UiMaterial::NotEqual);
    EXPECT_GT(cover, lens);
    EXPECT_GT(end, cover);
    EXPECT_GT(cross, end) << "the crosshair is drawn over it, unmasked";
    EXPECT_FALSE(items[size_t(cross)].material.testsStencil());
}

} // namespace
} // namespace lh::test
