/*
 * Builds a throwaway assets folder on disk and opens a SceneLibrary on it. The scene and templ
 * calls write files and can be chained, and library() writes the build list before it opens the
 * folder. The folder is deleted with this object, so it should outlive whatever still reads from
 * it.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/scene/SceneLibrary.h"

namespace lh::test {

// An assets folder in a temporary directory: a build list, scenes and templates as given.
class TempAssets {
  public:
    TempAssets() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "lh-assets-XXXXXX").string();
        // mkdtemp fills in the X characters inside tmpl itself, which is why it needs a writable
        // string.
        dir_ = mkdtemp(tmpl.data());
        std::filesystem::create_directories(dir_ + "/scenes");
        std::filesystem::create_directories(dir_ + "/templates");
    }
    ~TempAssets() { std::filesystem::remove_all(dir_); }

    TempAssets& scene(const std::string& name, const std::string& text) {
        write("scenes/" + name + ".json", text);
        order_.push_back(name);
        return *this;
    }
    TempAssets& templ(const std::string& name, const std::string& text) {
        write("templates/" + name + ".json", text);
        return *this;
    }
    void write(const std::string& rel, const std::string& text) {
        std::ofstream(dir_ + "/" + rel) << text;
    }
    // Writes build.json (unless given explicitly) and opens the library.
    std::shared_ptr<SceneLibrary> library(const std::string& buildJson = "") {
        std::string b = buildJson;
        if (b.empty()) {
            b = "{\"scenes\": [";
            // Scenes are listed in the order they were added: A then B gives {"scenes": ["A",
            // "B"]}.
            for (size_t i = 0; i < order_.size(); ++i)
                b += (i ? ", \"" : "\"") + order_[i] + "\"";
            b += "]}";
        }
        write("build.json", b);
        return std::make_shared<SceneLibrary>(dir_);
    }
    const std::string& dir() const { return dir_; }

  private:
    std::string dir_;
    std::vector<std::string> order_;
};

} // namespace lh::test
