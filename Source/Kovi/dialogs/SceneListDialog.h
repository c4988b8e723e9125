// The scene list of the Go To menus' "More" items (home, travel or custom scenes, each with its icon; choosing
// one makes it the next scene), the box that tells about the current scene, and the carrying case's skin picker.
#pragma once
#include <string>
#include <vector>

// The menu items that open the scene list.
inline constexpr int kSceneListHome = 11498;
inline constexpr int kSceneListTravel = 11998;
inline constexpr int kSceneListCustom = 13998;

struct SceneListEntry {
    std::string shown; // as the list shows it (translated)
    std::string name;  // the scene's own name
};
// What the scene list shows for a "More" item: never the current scene, "Nursery" or a transition ("...Trn").
std::vector<SceneListEntry> SceneListEntries(int groupItemId);
// The list's caption: "More " and the kind of scene.
std::string SceneListCaption(int groupItemId);
// The scene that choosing `name` leads to: its transition ("Trn" appended) when the world has one.
std::string SceneListTarget(const std::string& name);
