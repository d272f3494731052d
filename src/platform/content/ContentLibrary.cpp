/*
 * Turns the JSON of scene and prefab files into node trees and keeps loaded prefabs for reuse.
 * ContentLibrary finds and reads the files; a FileLoader made for each scene or prefab builds the
 * nodes and queues their references, which are resolved once the whole tree stands, since a
 * reference may point to a node built later. A prefab inside a file leads back into loadPrefab and
 * so to a further FileLoader. Inside the loader errors are exceptions that name the place in the
 * file; the functions that start a loader turn them into null and a text.
 */
#include "platform/content/ContentLibrary.h"

#include <algorithm>

#include "platform/content/Layers.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/storage/Files.h"

namespace fp {

namespace {

constexpr size_t kMaxContentFile = 16u << 20;
// The root is at depth 0, so depth 64 still passes and 65 fails. The limit keeps the recursion of
// buildNode from using up the stack.
constexpr int kMaxDepth = 64;

// buildNode refuses any key not listed here, so a new node setting must be added to this list as
// well as to the code that reads it.
const char* kNodeKeys[] = {"name",     "active",   "tag",    "layer",   "position", "rotation",
                           "scale",    "components", "children", "prefab", "include", "overrides"};
// What an override without a "component" may set on a node inside a prefab instance.
const char* kOverridableNodeKeys[] = {"name", "active", "tag", "layer", "position", "rotation", "scale"};

// A reference to a node of the scene that a prefab is placed in: {"scene": "PuzzleManager", ...}.
bool holdsSceneReference(const Json& value) {
    // Searches at any depth, so one such object inside a list makes the whole field count. Only a
    // key "scene" matters, not a text value of that name.
    if (value.is_object() && value.contains("scene")) return true;
    if (value.is_array() || value.is_object())
        for (const Json& item : value)
            if (holdsSceneReference(item)) return true;
    return false;
}

// Child indices from `root` down to `node`.
std::vector<size_t> indexPathOf(const Node& node, const Node& root) {
    // The third child of the root's first child gives {0, 2}. Positions are stored instead of
    // pointers or names because the path is followed later in a copy of the tree, where names may
    // be repeated.
    std::vector<size_t> path;
    for (const Node* n = &node; n != &root && n->parent(); n = n->parent())
        path.push_back(static_cast<size_t>(n->siblingIndex()));
    std::reverse(path.begin(), path.end());
    return path;
}

Node* nodeAtIndexPath(Node& root, const std::vector<size_t>& path) {
    Node* n = &root;
    // Once a step yields null, the rest of the path keeps it null.
    for (size_t index : path) n = n ? n->child(index) : nullptr;
    return n;
}

std::string lineAndColumn(const std::string& text, size_t byte) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// Declared ahead because buildIncluded needs both, and they are defined after the class.
std::optional<Json> parseJson(const std::string& label, const std::string& text, std::string& error);
std::optional<std::string> readContentFile(const std::string& path, std::string& error);

// Builds node trees from one content file, then resolves its references.
class FileLoader : public FieldContext {
public:
    // library may be null: an include then fails, and prefabs are asked of the engine's asset
    // provider.
    FileLoader(Engine& engine, ContentLibrary* library, std::string label)
        : m_engine(engine), m_library(library), m_label(std::move(label)) {}

    std::vector<std::unique_ptr<Node>> buildRoots(const Json& nodes) {
        std::vector<std::unique_ptr<Node>> roots;
        if (!nodes.is_array()) fail("\"nodes\" must be a list");
        for (size_t i = 0; i < nodes.size(); ++i) {
            Place p(*this, "nodes[" + std::to_string(i) + "]");
            roots.push_back(buildNode(nodes[i], 0));
        }
        // resolveAll looks names up among m_roots, so all roots must be listed before it runs; a
        // node in the first root may refer to the last one.
        for (auto& r : roots) m_roots.push_back(r.get());
        resolveAll();
        return roots;
    }

    // A prefab file: its references resolve inside its own tree, except the fields that refer to
    // the scene it is placed in, which come back in `placed` to be read at each placement.
    std::unique_ptr<Node> buildSingleRoot(const Json& node, std::vector<ContentLibrary::PlacedField>& placed) {
        // Set before anything is built, since setComponentField decides by it whether a field is
        // put off.
        m_prefabMode = true;
        Place p(*this, "root");
        auto root = buildNode(node, 0);
        m_roots.push_back(root.get());
        resolveAll();
        // Done while root still owns the nodes that the pending entries point to, and after the
        // tree is complete, so the child indices are final.
        for (const PendingPlacedField& f : m_placedLater)
            placed.push_back({indexPathOf(*f.node, *root), f.componentIndex, f.field, f.value.dump()});
        return root;
    }

    [[noreturn]] void fail(const std::string& what) const { throw ContentError(where() + what); }

    // FieldContext
    void resolveNode(const Json& ref, std::function<void(Node*)> assign) override {
        // The reference's form is checked at once, only the lookup waits. The place and the
        // current node are stored with it, because both will have changed by the time the queue
        // runs.
        std::string path = refPath(ref);
        m_deferred.push_back({where(), m_currentNode, [this, path, assign](Node* owner) { assign(nodeAt(path, owner)); }});
    }

    void resolveComponent(const Json& ref, std::function<bool(Component*)> accepts, const char* what,
                          std::function<void(Component*)> assign) override {
        // With a "component" the type must match as well as accepts; without one, the first
        // component that accepts takes is used, and what names it in the error.
        std::string path = refPath(ref);
        std::string type = ref.contains("component") ? stringOf(ref["component"], "component") : std::string();
        // Copied into a string, because the caller's pointer may no longer be valid when the
        // queued step runs.
        std::string whatText = what;
        m_deferred.push_back({where(), m_currentNode, [=, this](Node* owner) {
                                  Node* n = nodeAt(path, owner);
                                  Component* c = componentOn(*n, type, accepts);
                                  if (!c) fail("node \"" + path + "\" has no " + (type.empty() ? whatText : type));
                                  assign(c);
                              }});
    }

    // Component type, handler and argument are checked against the registry right away; only
    // finding the node and its component waits for the finished tree. A handler that takes a
    // number must get an "arg", and one that takes none must not.
    void resolveBinding(const Json& ref, std::function<void(Binding)> assign) override {
        if (!ref.is_object()) fail("a binding must be {\"node\", \"component\", \"handler\"}");
        std::string path = refPath(ref);
        // A missing key becomes a null value here, which stringOf then refuses with the key's
        // name.
        std::string type = stringOf(ref.value("component", Json()), "component");
        std::string handler = stringOf(ref.value("handler", Json()), "handler");
        bool hasArg = ref.contains("arg");
        int arg = 0;
        if (hasArg) {
            if (!ref["arg"].is_number_integer()) fail("\"arg\" must be a whole number");
            arg = ref["arg"].get<int>();
        }
        const ComponentType* ct = m_engine.registry().find(type);
        if (!ct) fail("unknown component type \"" + type + "\" in binding");
        const HandlerInfo* h = ct->findHandler(handler);
        if (!h) fail(type + " has no handler \"" + handler + "\"");
        if (h->takesInt && !hasArg) fail("handler " + type + "." + handler + " needs an \"arg\"");
        if (!h->takesInt && hasArg) fail("handler " + type + "." + handler + " takes no \"arg\"");
        m_deferred.push_back({where(), m_currentNode, [=, this](Node* owner) {
                                  Node* n = nodeAt(path, owner);
                                  Component* c = componentOn(*n, type, nullptr);
                                  if (!c) fail("node \"" + path + "\" has no " + type);
                                  assign(Binding{c, h, hasArg, arg});
                              }});
    }

    std::shared_ptr<void> loadAsset(std::type_index type, const std::string& path) override {
        std::string error;
        std::shared_ptr<void> asset;
        // A prefab is a content file when there is one of that name, else a model asset.
        if (type == typeid(Prefab) && m_library && m_library->hasPrefab(path)) {
            asset = m_library->loadPrefab(m_engine, path, error);
        } else if (auto* provider = m_engine.service<AssetProvider>()) {
            asset = provider->load(type, path, error);
        } else {
            error = "no asset registry";
        }
        if (!asset) fail(std::string(type == typeid(Prefab) ? "prefab \"" : "asset \"") + path + "\": " + error);
        return asset;
    }

private:
    // A lookup that waits for the finished tree: place is the error prefix from when it was
    // queued, owner the node that "." and "./" paths start from.
    struct Deferred {
        std::string place;
        Node* owner;
        std::function<void(Node*)> run;
    };

    struct PendingPlacedField {
        Node* node;
        size_t componentIndex;
        std::string field;
        Json value;
    };

    // Adds one step to the error path for as long as the object lives. Nested ones give prefixes
    // such as: scenes/Main.json: nodes[0] > "Menu" > components[1] > Text. Being tied to the
    // scope, a step is removed on early returns too.
    struct Place {
        Place(FileLoader& l, std::string p) : loader(l) { loader.m_places.push_back(std::move(p)); }
        ~Place() { loader.m_places.pop_back(); }
        FileLoader& loader;
    };

    std::string where() const {
        // While references are resolved, m_places no longer describes the spot, so the stored
        // place is used instead.
        if (m_resolvingPlace) return *m_resolvingPlace;
        std::string w = m_label + ": ";
        for (size_t i = 0; i < m_places.size(); ++i) w += (i ? " > " : "") + m_places[i];
        return m_places.empty() ? w : w + ": ";
    }

    std::string stringOf(const Json& j, const char* what) const {
        if (!j.is_string()) fail(std::string("\"") + what + "\" must be a text");
        return j.get<std::string>();
    }

    // {"node": path}; in a scene file {"scene": path} is the same (a prefab reads it when placed).
    std::string refPath(const Json& ref) const {
        if (ref.is_object() && ref.contains("scene") && !m_prefabMode) return stringOf(ref["scene"], "scene");
        if (!ref.is_object() || !ref.contains("node")) fail("a reference must be {\"node\": \"path\"}, found " + ref.dump());
        return stringOf(ref["node"], "node");
    }

    // "." is the owner and "./A" starts below it. In a prefab other paths start below its root,
    // without the root's name; in a scene the first part names a root, so "Canvas/Menu/Title"
    // looks for "Menu/Title" under Canvas.
    Node* nodeAt(const std::string& path, Node* owner) const {
        Node* n = nullptr;
        if (path == ".") {
            n = owner;
        } else if (path.rfind("./", 0) == 0) {
            n = owner ? owner->find(path.substr(2)) : nullptr;
        } else if (m_prefabMode) {
            n = m_roots.empty() ? nullptr : m_roots[0]->find(path);
        } else {
            auto slash = path.find('/');
            std::string first = path.substr(0, slash);
            // Several roots may share a name; they are tried in order until one of them holds the
            // rest of the path.
            for (Node* r : m_roots) {
                if (r->name() != first) continue;
                n = slash == std::string::npos ? r : r->find(path.substr(slash + 1));
                if (n) break;
            }
        }
        if (!n) fail("no node \"" + path + "\"");
        return n;
    }

    // Returns the first component that fits, or null, which the callers report in their own words;
    // an unknown type name fails here.
    Component* componentOn(Node& n, const std::string& type, const std::function<bool(Component*)>& accepts) const {
        const ComponentType* ct = type.empty() ? nullptr : m_engine.registry().find(type);
        if (!type.empty() && !ct) fail("unknown component type \"" + type + "\"");
        for (auto& c : n.components()) {
            const Component& ref = *c;
            // Compares the exact dynamic type, so naming a base type does not find a component
            // derived from it.
            if (ct && std::type_index(typeid(ref)) != ct->type) continue;
            if (accepts && !accepts(c.get())) continue;
            return c.get();
        }
        return nullptr;
    }

    void resolveAll() {
        // The steps run in the order they were queued, and the first one that fails ends the load.
        auto deferred = std::move(m_deferred);
        for (auto& d : deferred) {
            m_resolvingPlace = &d.place;
            d.run(d.owner);
        }
        m_resolvingPlace = nullptr;
    }

    std::unique_ptr<Node> buildNode(const Json& j, int depth) {
        if (depth > kMaxDepth) fail("nodes nested deeper than " + std::to_string(kMaxDepth));
        if (!j.is_object()) fail("a node must be an object");
        // Checked before anything is read, so that a misspelt key is an error instead of a setting
        // silently left out.
        for (auto& [key, value] : j.items())
            if (std::find(std::begin(kNodeKeys), std::end(kNodeKeys), key) == std::end(kNodeKeys))
                fail("unknown node setting \"" + key + "\"");
        if (j.contains("include")) return buildIncluded(j, depth);
        if (j.contains("overrides") && !j.contains("prefab")) fail("\"overrides\" needs a \"prefab\"");
        std::unique_ptr<Node> node;
        std::string prefabName;
        if (j.contains("prefab")) {
            prefabName = stringOf(j["prefab"], "prefab");
            // The cast relies on loadAsset handing back a Prefab whenever it is asked for that
            // type.
            auto prefab = std::static_pointer_cast<Prefab>(loadAsset(typeid(Prefab), prefabName));
            // The loaded prefab is shared by everything that places it, so the node gets a copy
            // and later changes stay in that copy.
            node = Scene::cloneTree(*prefab->root, m_engine, false);
        } else {
            if (!j.contains("name")) fail("a node needs a \"name\"");
            node = std::make_unique<Node>();
        }
        if (j.contains("name")) node->setName(stringOf(j["name"], "name"));
        Place here(*this, "\"" + node->name() + "\"");
        applyNodeSettings(*node, j);

        // Building a child changes m_currentNode, so the old value is kept and put back at the
        // end.
        Node* previous = m_currentNode;
        // Done before this node's own components and children are added: overrides see just what
        // the prefab brought, and the stored indices fit the untouched copy. Overrides are read
        // after the placed fields.
        if (!prefabName.empty()) {
            readPlacedFields(*node, prefabName);
            if (j.contains("overrides")) applyOverrides(*node, j["overrides"]);
        }
        m_currentNode = node.get();
        if (j.contains("components")) {
            const Json& comps = j["components"];
            if (!comps.is_array()) fail("\"components\" must be a list");
            // On a prefab copy these components are added to the ones the prefab has; changing one
            // of those takes an override.
            for (size_t i = 0; i < comps.size(); ++i) buildComponent(*node, comps[i], i);
        }
        if (j.contains("children")) {
            const Json& children = j["children"];
            if (!children.is_array()) fail("\"children\" must be a list");
            for (size_t i = 0; i < children.size(); ++i) {
                Place p(*this, "children[" + std::to_string(i) + "]");
                node->addChild(buildNode(children[i], depth + 1));
            }
        }
        m_currentNode = previous;
        return node;
    }

    // {"include": "puzzle/Panel_Menu"}: the node of content/scenes/parts/puzzle/Panel_Menu.json,
    // built as if it stood here (its references resolve in this file), with this node's
    // settings on top. Lets one scene be kept in several files.
    std::unique_ptr<Node> buildIncluded(const Json& j, int depth) {
        std::string part = stringOf(j["include"], "include");
        if (!m_library) fail("include \"" + part + "\": no content folder");
        // Slashes inside the name are allowed, so parts can lie in subfolders.
        if (part.empty() || part.find("..") != std::string::npos || part[0] == '/')
            fail("include \"" + part + "\" is not a name inside the content folder");
        // m_includes holds the parts being built right now, so only a part nested in itself is
        // refused. Using the same part twice side by side works, as each is removed after it is
        // built.
        if (std::find(m_includes.begin(), m_includes.end(), part) != m_includes.end())
            fail("include \"" + part + "\" includes itself");
        for (const char* key : {"components", "children", "prefab"})
            if (j.contains(key)) fail(std::string("an include cannot also have \"") + key + "\"");
        std::string file = m_library->folder() + "/scenes/parts/" + part + ".json";
        std::string error;
        auto text = readContentFile(file, error);
        if (!text) fail(error);
        auto json = parseJson("scenes/parts/" + part + ".json", *text, error);
        if (!json) fail(error);
        m_includes.push_back(part);
        Place p(*this, "included scenes/parts/" + part + ".json");
        // Counting the include as one level makes chains of includes fall under the same depth
        // limit.
        auto node = buildNode(*json, depth + 1);
        m_includes.pop_back();
        // Applied after the part is built, so what stands beside "include" wins over the part's
        // own settings, and whatever is not mentioned keeps the part's value.
        if (j.contains("name")) node->setName(stringOf(j["name"], "name"));
        applyNodeSettings(*node, j);
        return node;
    }

    // Touches only the settings that are present, which lets buildNode, includes and overrides all
    // use it on nodes that already have values. The name is not handled here; the callers set it.
    void applyNodeSettings(Node& node, const Json& j) {
        if (j.contains("active")) {
            if (!j["active"].is_boolean()) fail("\"active\" must be true or false");
            node.setActive(j["active"].get<bool>());
        }
        if (j.contains("tag")) node.setTag(stringOf(j["tag"], "tag"));
        if (j.contains("layer")) {
            try {
                node.setLayer(readLayer(j["layer"]));
            } catch (const ContentError& e) {
                fail(std::string("\"layer\" must be a whole number 0..31 or a layer's name: ") + e.what());
            }
        }
        if (j.contains("position")) node.setLocalPosition(vec3Of(j["position"], "position"));
        if (j.contains("rotation")) node.setLocalEulerAngles(vec3Of(j["rotation"], "rotation"));
        if (j.contains("scale")) {
            const Json& s = j["scale"];
            // "scale" takes one number or a list of three; position and rotation take only the
            // list.
            node.setLocalScale(s.is_number() ? Vec3(s.get<float>()) : vec3Of(s, "scale"));
        }
    }

    Vec3 vec3Of(const Json& j, const char* what) const {
        if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
            fail(std::string("\"") + what + "\" must be three numbers");
        return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
    }

    void buildComponent(Node& node, const Json& j, size_t index) {
        Place p(*this, "components[" + std::to_string(index) + "]");
        if (!j.is_object() || !j.contains("type")) fail("a component needs a \"type\"");
        std::string type = stringOf(j["type"], "type");
        const ComponentType* ct = m_engine.registry().find(type);
        if (!ct) fail("unknown component type \"" + type + "\"");
        if (!ct->create) fail("component type \"" + type + "\" cannot be made from content");
        Place named(*this, type);
        auto component = ct->create();
        // Taken before the component is attached: the count now is the index it will have
        // afterwards. A put-off field is found again by this index.
        const size_t componentIndex = node.components().size();
        for (auto& [key, value] : j.items())
            if (key != "type") setComponentField(node, *component, componentIndex, *ct, key, value);
        // Tests that the key is present, not what it holds, so a required field that is put off
        // until placement counts as given.
        for (const FieldInfo& f : ct->fields)
            if (f.required && !j.contains(f.name)) fail(type + " needs a \"" + f.name + "\"");
        // Attached after its fields are read, so a field reader called from here works on a
        // component that is not on its node yet.
        node.attachComponent(std::move(component));
    }

    // "enabled" or one field of a component, read now, or when the prefab that holds it is
    // placed in a scene if it refers to that scene.
    void setComponentField(Node& node, Component& component, size_t componentIndex, const ComponentType& ct,
                           const std::string& key, const Json& value) {
        // Handled before the type's own fields, so it works for every component type, and a field
        // of that name would not be reached.
        if (key == "enabled") {
            if (!value.is_boolean()) fail("\"enabled\" must be true or false");
            component.setEnabled(value.get<bool>());
            return;
        }
        const FieldInfo* f = ct.findField(key);
        if (!f) fail(ct.name + " has no field \"" + key + "\"");
        // The whole field is put off even if just one item in it refers to the scene.
        if (m_prefabMode && holdsSceneReference(value)) {
            m_placedLater.push_back({&node, componentIndex, key, value});
            return;
        }
        Place field(*this, "field " + key);
        // For overrides and placed fields the target is not the node being built, so the current
        // node is switched here; otherwise "." would mean the wrong node.
        Node* previous = m_currentNode;
        m_currentNode = &node;
        try {
            f->read(component, value, *this);
        } catch (const ContentError& e) {
            std::string msg = e.what();
            // A message that begins with the label already names its place, as everything from
            // fail does; other ones, from field readers, get it added.
            if (msg.rfind(m_label, 0) == 0) throw;
            fail(msg);
        }
        m_currentNode = previous;
    }

    // The fields of prefab `name` that refer to the scene it is placed in, read for this copy.
    void readPlacedFields(Node& instance, const std::string& name) {
        // Null when there is no library, or when the prefab has no such fields, as with one that
        // came from the asset provider.
        const std::vector<ContentLibrary::PlacedField>* placed = m_library ? m_library->placedFieldsOf(name) : nullptr;
        if (!placed) return;
        for (const ContentLibrary::PlacedField& f : *placed) {
            Node* target = nodeAtIndexPath(instance, f.indexPath);
            Component* component = target && f.componentIndex < target->components().size()
                                       ? target->components()[f.componentIndex].get()
                                       : nullptr;
            const ComponentType* ct = component ? m_engine.registry().typeOf(*component) : nullptr;
            // One test for three lookups: a missing node, component or type each leave ct null.
            if (!ct) fail("prefab \"" + name + "\" changed while it was placed");
            Place p(*this, "prefab " + name + " > " + target->path());
            // If this loader is building a prefab itself, the field is put off once more and joins
            // the outer prefab's list, so it is read when that one is placed in a scene.
            setComponentField(*target, *component, f.componentIndex, *ct, f.field, Json::parse(f.valueJson));
        }
    }

    // "overrides": [{"path": "Child/Grandchild", "active": false},
    //               {"path": "Txt_Name", "component": "Text", "text": "Apatosaurus"}]
    // change nodes and component fields of one copy of a prefab; no "path" is the copy itself.
    void applyOverrides(Node& instance, const Json& overrides) {
        if (!overrides.is_array()) fail("\"overrides\" must be a list");
        // Applied in list order, so a later entry can address a node by the name an earlier one
        // gave it.
        for (size_t i = 0; i < overrides.size(); ++i) {
            Place p(*this, "overrides[" + std::to_string(i) + "]");
            const Json& o = overrides[i];
            if (!o.is_object()) fail("an override must be an object");
            const std::string path = o.contains("path") ? stringOf(o["path"], "path") : std::string();
            Node* target = path.empty() ? &instance : instance.find(path);
            if (!target) fail("the prefab has no node \"" + path + "\"");
            if (o.contains("component"))
                overrideComponent(*target, o);
            else
                overrideNode(*target, o);
        }
    }

    void overrideNode(Node& target, const Json& o) {
        // All keys are checked first, so a refused override has changed nothing on the node.
        for (auto& [key, value] : o.items())
            if (key != "path" && std::find(std::begin(kOverridableNodeKeys), std::end(kOverridableNodeKeys), key) ==
                                     std::end(kOverridableNodeKeys))
                fail("a node override cannot set \"" + key + "\" (a component's field needs \"component\")");
        if (o.contains("name")) target.setName(stringOf(o["name"], "name"));
        applyNodeSettings(target, o);
    }

    void overrideComponent(Node& target, const Json& o) {
        const std::string type = stringOf(o["component"], "component");
        const ComponentType* ct = m_engine.registry().find(type);
        if (!ct) fail("unknown component type \"" + type + "\"");
        // An override names only the type, so it needs exactly one component of it on the node;
        // with two there would be no telling which is meant.
        size_t index = 0, matches = 0;
        for (size_t c = 0; c < target.components().size(); ++c) {
            const Component& candidate = *target.components()[c];
            if (std::type_index(typeid(candidate)) != ct->type) continue;
            index = c;
            ++matches;
        }
        if (matches == 0) fail("node \"" + target.name() + "\" has no " + type);
        if (matches > 1) fail("node \"" + target.name() + "\" has several " + type + ": an override needs one");
        Place named(*this, type);
        // Goes through the same reader as a new component, so references and "enabled" work here
        // too; fields not mentioned keep the prefab's values.
        for (auto& [key, value] : o.items())
            if (key != "path" && key != "component")
                setComponentField(target, *target.components()[index], index, *ct, key, value);
    }

    Engine& m_engine;
    ContentLibrary* m_library;
    std::string m_label;
    std::vector<std::string> m_places;
    std::vector<Deferred> m_deferred;
    // Not owned: the tree belongs to the function that builds it, and the pointers stay good when
    // its unique_ptrs are moved.
    std::vector<Node*> m_roots;
    Node* m_currentNode = nullptr;
    bool m_prefabMode = false;
    // Set only while resolveAll runs; null means that where() goes by m_places.
    const std::string* m_resolvingPlace = nullptr;
    std::vector<std::string> m_includes;
    std::vector<PendingPlacedField> m_placedLater;
};

std::optional<Json> parseJson(const std::string& label, const std::string& text, std::string& error) {
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        // The parser counts bytes from 1 and uses 0 for no position, so 1 is taken off, except
        // from 0, where the unsigned value would wrap.
        error = label + ": not valid JSON at " + lineAndColumn(text, e.byte == 0 ? 0 : e.byte - 1);
    } catch (const std::exception& e) {
        error = label + ": not valid JSON: " + e.what();
    }
    return std::nullopt;
}

std::optional<std::string> readContentFile(const std::string& path, std::string& error) {
    std::string why;
    // A file above kMaxContentFile is not accepted; why brings back the reason, and the path is
    // put in front of it.
    auto text = readFile(path, kMaxContentFile, &why);
    if (!text) error = path + ": " + why;
    return text;
}

}  // namespace

ContentLibrary::ContentLibrary(std::string contentDir) : m_dir(std::move(contentDir)) {}

// The label serves twice: it starts each error text, and the scene's name is cut from it, so
// "scenes/Main.json" gives "Main".
std::unique_ptr<Scene> ContentLibrary::sceneFromText(Engine& engine, const std::string& label, const std::string& text,
                                                     std::string& error, ContentLibrary* library) {
    auto json = parseJson(label, text, error);
    if (!json) return nullptr;
    try {
        if (!json->is_object() || !json->contains("nodes")) throw ContentError(label + ": a scene needs \"nodes\"");
        FileLoader loader(engine, library, label);
        auto roots = loader.buildRoots((*json)["nodes"]);
        std::string name = label;
        auto slash = name.find_last_of('/');
        if (slash != std::string::npos) name = name.substr(slash + 1);
        // The size test leaves a name that is just ".json" as it is, instead of making it empty.
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) name.resize(name.size() - 5);
        // Made after all references are resolved, so a file with an error yields no scene at all.
        // The nodes stay at their addresses when they move into it, so the pointers handed out
        // remain valid.
        auto scene = std::make_unique<Scene>(engine, name);
        for (auto& r : roots) scene->addRoot(std::move(r));
        return scene;
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

std::shared_ptr<Prefab> ContentLibrary::prefabFromText(Engine& engine, const std::string& label,
                                                       const std::string& text, std::string& error,
                                                       ContentLibrary* library) {
    std::vector<PlacedField> placed;
    // The list of put-off fields ends with this call; loadPrefab is the one that keeps it for
    // placements.
    return buildPrefab(engine, label, text, error, library, placed);
}

std::shared_ptr<Prefab> ContentLibrary::buildPrefab(Engine& engine, const std::string& label, const std::string& text,
                                                    std::string& error, ContentLibrary* library,
                                                    std::vector<PlacedField>& placed) {
    auto json = parseJson(label, text, error);
    if (!json) return nullptr;
    try {
        if (!json->is_object() || !json->contains("root")) throw ContentError(label + ": a prefab needs a \"root\"");
        FileLoader loader(engine, library, label);
        auto prefab = std::make_shared<Prefab>();
        prefab->root = loader.buildSingleRoot((*json)["root"], placed);
        return prefab;
    } catch (const std::exception& e) {
        // Turning exceptions into a null result matters to loadPrefab, which takes its name off
        // the loading list right after this returns.
        error = e.what();
        return nullptr;
    }
}

std::unique_ptr<Scene> ContentLibrary::loadScene(Engine& engine, const std::string& name, std::string& error) {
    std::string path = m_dir + "/scenes/" + name + ".json";
    auto text = readContentFile(path, error);
    if (!text) return nullptr;
    auto scene = sceneFromText(engine, "scenes/" + name + ".json", *text, error, this);
    return scene;
}

bool ContentLibrary::hasPrefab(const std::string& name) const {
    // A loaded prefab needs no look at the disk, and counts even if its file has gone since.
    if (m_prefabs.count(name)) return true;
    if (name.empty() || name.find("..") != std::string::npos || name[0] == '/') return false;
    return fileExists(m_dir + "/prefabs/" + name + ".json");
}

std::shared_ptr<Prefab> ContentLibrary::loadPrefab(Engine& engine, const std::string& name, std::string& error) {
    auto it = m_prefabs.find(name);
    if (it != m_prefabs.end()) return it->second;
    // Names stay on m_loadingPrefabs while their file is built, so A holding B holding A is caught
    // here. The depth limit would not stop it, as each prefab's loader starts again from 0.
    if (std::find(m_loadingPrefabs.begin(), m_loadingPrefabs.end(), name) != m_loadingPrefabs.end()) {
        error = "prefab \"" + name + "\" contains itself";
        return nullptr;
    }
    if (name.empty() || name.find("..") != std::string::npos || name[0] == '/') {
        error = "prefab name \"" + name + "\" is not a name inside the content folder";
        return nullptr;
    }
    std::string path = m_dir + "/prefabs/" + name + ".json";
    auto text = readContentFile(path, error);
    if (!text) return nullptr;
    m_loadingPrefabs.push_back(name);
    std::vector<PlacedField> placed;
    auto prefab = buildPrefab(engine, "prefabs/" + name + ".json", *text, error, this, placed);
    m_loadingPrefabs.pop_back();
    // Only a prefab that was built is kept; after a failure the next call reads the file again.
    if (prefab) {
        m_prefabs[name] = prefab;
        if (!placed.empty()) m_placedFields[name] = std::move(placed);
    }
    return prefab;
}

const std::vector<ContentLibrary::PlacedField>* ContentLibrary::placedFieldsOf(const std::string& name) const {
    auto it = m_placedFields.find(name);
    // A pointer into the map, not a copy. readPlacedFields loops over it while reading a field may
    // load another prefab and add an entry, so a container that moves its entries would break that
    // loop.
    return it == m_placedFields.end() ? nullptr : &it->second;
}

std::shared_ptr<ContentLibrary> ContentLibrary::install(Engine& engine, const std::string& contentDir) {
    auto library = std::make_shared<ContentLibrary>(contentDir);
    engine.setService<ContentLibrary>(library);
    // The scene loader holds the library weakly, so the loader alone does not keep it alive; once
    // it is gone, loading reports an error instead.
    std::weak_ptr<ContentLibrary> weak = library;
    engine.setSceneLoader([weak](Engine& e, const std::string& name, std::string& error) -> std::unique_ptr<Scene> {
        auto lib = weak.lock();
        if (!lib) {
            error = "no content folder";
            return nullptr;
        }
        // Stricter than for prefabs and parts: a scene name may hold no slash at all, so scenes
        // lie directly in the scenes folder.
        if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
            error = "scene name \"" + name + "\" is not a plain name";
            return nullptr;
        }
        return lib->loadScene(e, name, error);
    });
    return library;
}

}  // namespace fp
