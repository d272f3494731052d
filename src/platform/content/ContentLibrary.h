#pragma once
// Scene and prefab files (JSON) from the content folder:
//   <content>/scenes/<name>.json    { "nodes": [ node, ... ] }
//   <content>/prefabs/<name>.json   { "root": node }
// A node: { "name", "active", "tag", "layer", "position", "rotation" (Euler degrees),
//           "scale", "components": [ { "type": "Name", "enabled": bool, <field>: value } ],
//           "children": [ node ], "prefab": "Name" (a copy of that prefab, with this
//           node's settings on top), "include": "part/Name" (the node kept in
//           <content>/scenes/parts/part/Name.json, built as if written here) }
// References: { "node": "Root/Child" } (from the file's top; "./Child" from the node that
// holds the field, "." for that node), { "node": path, "component": "Type" },
// bindings { "node": path, "component": "Type", "handler": "Name", "arg": 1 },
// assets by path: "Fossils/Puzzle_0/Piece_0" or { "asset": path }.
// Every error names the file and the place in it; nothing is filled in silently.
#include <map>
#include <memory>
#include <string>

#include "platform/core/Assets.h"

namespace fp {

class Engine;
class Scene;

class ContentLibrary {
public:
    explicit ContentLibrary(std::string contentDir);
    const std::string& folder() const { return m_dir; }

    std::unique_ptr<Scene> loadScene(Engine& engine, const std::string& name, std::string& error);
    bool hasPrefab(const std::string& name) const;
    // The template tree of a prefab, loaded once.
    std::shared_ptr<Prefab> loadPrefab(Engine& engine, const std::string& name, std::string& error);

    // The same from text, for tests and fuzzing; `label` names the text in messages.
    static std::unique_ptr<Scene> sceneFromText(Engine& engine, const std::string& label, const std::string& text,
                                                std::string& error, ContentLibrary* library = nullptr);
    static std::shared_ptr<Prefab> prefabFromText(Engine& engine, const std::string& label, const std::string& text,
                                                  std::string& error, ContentLibrary* library = nullptr);

    // Installs the library as the engine's scene loader and content service.
    static std::shared_ptr<ContentLibrary> install(Engine& engine, const std::string& contentDir);

private:
    std::string m_dir;
    std::map<std::string, std::shared_ptr<Prefab>> m_prefabs;
    std::vector<std::string> m_loadingPrefabs;  // to refuse a prefab that contains itself
};

}  // namespace fp
