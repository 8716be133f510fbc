/*
 * Loads a scene that carries an author's comment and gizmo colours, checks that their values
 * arrive, and that a tick leaves the comment in place and the log empty while the visualizer
 * component is gone.
 */
#include <gtest/gtest.h>

#include "props/CommentTool.h"
#include "props/GizmosSettings.h"
#include "props/PropsScene.h"
#include "props/WeaponCreatorSettingsVisualizer.h"

namespace lh::test {
namespace {

using EditorRecordsTest = PropsScene;

TEST_F(EditorRecordsTest, ScenesCarryThemAndTheGameIgnoresThem) {
    SceneObject& notes = obj("Notes");
    EXPECT_EQ(comp<CommentTool>("Notes").Comment, "for the author");
    const GizmosSettings& g = comp<GizmosSettings>("Notes");
    EXPECT_EQ(g.GizmosColor, (Color{0, 0, 0, 0.5f}));
    EXPECT_EQ(g.WireGizmosColor, (Color{0.9f, 0.4f, 0.2f, 0.5f}));
    // `notes` stays valid across this tick, since the visualizer takes away only itself and not
    // its object.
    tick();
    EXPECT_EQ(notes.getComponent<WeaponCreatorSettingsVisualizer>(), nullptr)
        << "the visualizer removes itself in a running game";
    EXPECT_NE(notes.getComponent<CommentTool>(), nullptr);
    expectCleanLog();
}

} // namespace
} // namespace lh::test
