#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/GameTypes.h"
#include "game_flow/MenuUI__Managar.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/store/Settings.h"
#include "platform/store/SettingsStore.h"
#include "tests/support/SceneFixture.h"

namespace lh::test {

// A menu scene on a fresh progress store: by default the small "Lobby" fixture (the menu's
// panels, buttons and showroom without layout or link buttons); the game's own "2nd_Scene" where
// the shipped menu is the point. Seed the store, then open() runs the scene's first frame.
class MenuScene : public SceneFixture {
  protected:
    static constexpr const char* kLobby = "Lobby";
    static constexpr const char* kLobbyFile = LONGHAUL_FIXTURES_DIR "/game_flow/Lobby.json";

    void SetUp() override {
        SceneFixture::SetUp();
        MenuUI__Managar::Mode_No = 0; // class-wide: left over from other tests otherwise
        dir = scoped->dir().path();
        store = &scoped->store();
    }

    // A new store and no scene: the start of the next row of a table of cases.
    void reset() {
        TearDown();
        SetUp();
    }
    // A copy of the game's assets folder to change for one test; returns its path.
    std::string copyOfAssets() {
        std::string a = dir + "/assets";
        std::filesystem::copy(LONGHAUL_ASSETS_DIR, a, std::filesystem::copy_options::recursive);
        return a;
    }
    // `file`: a menu scene file; scenes it loads by name come from the game's assets.
    void open(const std::string& file = kLobbyFile) {
        loadFile(file);
        tick();
    }
    void openFullScene(const std::string& assets = LONGHAUL_ASSETS_DIR) {
        load("2nd_Scene", assets);
        tick();
    }
    MenuUI__Managar& menu() { return comp<MenuUI__Managar>("Menu"); }
    size_t taps() const {
        size_t n = 0;
        for (auto& c : engine->services.calls())
            n += c.service == "audio" && c.call == "play" && c.detail == "Menu/BtnTapSound";
        return n;
    }

    std::string dir;
    SettingsStore* store = nullptr;
};

} // namespace lh::test
