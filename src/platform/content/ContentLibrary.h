#pragma once
// Scene and prefab files (JSON) from the content folder:
//   <content>/scenes/<name>.json    { "nodes": [ node, ... ] }
//   <content>/prefabs/<name>.json   { "root": node }
// A node: { "name", "active", "tag", "layer" (0..31, "Default" or "UI"), "position",
//           "rotation" (Euler degrees), "scale",
//           "components": [ { "type": "Name", "enabled": bool, <field>: value } ],
//           "children": [ node ], "prefab": "Name" (a copy of that prefab, with this
//           node's settings on top), "include": "part/Name" (the node kept in
//           <content>/scenes/parts/part/Name.json, built as if written here) }
// A prefab copy may also change what is inside it, one entry per node or component:
//   "overrides": [ { "path": "Child/Grandchild", "active": true },   (node settings)
//                  { "path": "Txt_Name", "component": "Text", "text": "Apatosaurus" } ]
// ("path" left out: the copy itself; a component is named by type and must be the only one
// of its type on that node).
// References: { "node": "Root/Child" } (from the file's top; "./Child" from the node that
// holds the field, "." for that node), { "node": path, "component": "Type" },
// bindings { "node": path, "component": "Type", "handler": "Name", "arg": 1 },
// assets by path: "Fossils/Puzzle_0/Piece_0" or { "asset": path }.
// In a prefab, { "scene": path, ... } refers to the scene the prefab is placed in: a field
// holding one is read for each copy placed by a content file (a copy made while the game
// runs keeps that field empty). In a scene file "scene" is the same as "node".
// Every error names the file and the place in it; nothing is filled in silently.
#include <map>
#include <memory>
#include <string>
#include <vector>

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

    // A field of a prefab that refers to the scene it is placed in: read for each placement.
    struct PlacedField {
        std::vector<size_t> indexPath;  // child indices from the prefab's root
        size_t componentIndex = 0;      // on that node
        std::string field;
        std::string valueJson;
    };
    const std::vector<PlacedField>* placedFieldsOf(const std::string& name) const;

private:
    static std::shared_ptr<Prefab> buildPrefab(Engine& engine, const std::string& label, const std::string& text,
                                               std::string& error, ContentLibrary* library,
                                               std::vector<PlacedField>& placed);

    std::string m_dir;
    std::map<std::string, std::shared_ptr<Prefab>> m_prefabs;
    std::vector<std::string> m_loadingPrefabs;  // to refuse a prefab that contains itself
    std::map<std::string, std::vector<PlacedField>> m_placedFields;
};

}  // namespace fp
