/*
 * Derives a mesh's bounds and normals from its vertex data, and reads materials and their
 * enumerations from JSON. A material given as a path keeps the pointer the loader returned, while
 * one written as an object becomes a new material, optionally begun as a copy of an asset. An
 * unknown key or word throws a ContentError.
 */
#include "platform/render/Mesh.h"

#include "platform/assets/SmoothNormals.h"
#include "platform/render/EnumField.h"

namespace fp {

void Mesh::recalculateBounds() {
    if (positions.empty()) {
        bounds = {};
        return;
    }
    // Starts from the first point, because a default box would pull the origin in: points at x 5
    // and 7 must give 5 to 7, not 0 to 7.
    bounds = {positions[0], positions[0]};
    for (const Vec3& p : positions) bounds.encapsulate(p);
}

void Mesh::recalculateNormals() {
    normals = smoothNormals(positions, indices);
    // The GPU copy follows the version, so new normals need a new one. The bounds depend on
    // positions alone and stay valid.
    ++version;
}

void FieldTraits<BlendMode>::read(BlendMode& v, const Json& j, FieldContext&) {
    static const std::pair<const char*, BlendMode> names[] = {
        {"opaque", BlendMode::Opaque}, {"transparent", BlendMode::Transparent}, {"additive", BlendMode::Additive}};
    readNamedEnum(v, j, names);
}

void FieldTraits<Shading>::read(Shading& v, const Json& j, FieldContext&) {
    static const std::pair<const char*, Shading> names[] = {{"lit", Shading::Lit}, {"unlit", Shading::Unlit}};
    readNamedEnum(v, j, names);
}

namespace {
std::shared_ptr<Material> loadMaterialAsset(const Json& path, FieldContext& ctx) {
    if (!path.is_string()) detail::expected("a material asset path", path);
    // The cast checks nothing: it relies on the loader for typeid(Material) returning a Material.
    auto asset = std::static_pointer_cast<Material>(ctx.loadAsset(typeid(Material), path.get<std::string>()));
    if (!asset) throw ContentError("material " + path.dump() + " did not load");
    return asset;
}

void applyMaterialKey(Material& m, const std::string& key, const Json& value, FieldContext& ctx) {
    if (key == "name")
        FieldTraits<std::string>::read(m.name, value, ctx);
    else if (key == "color")
        FieldTraits<Color>::read(m.color, value, ctx);
    else if (key == "texture")
        FieldTraits<std::shared_ptr<Texture>>::read(m.texture, value, ctx);
    else if (key == "blend")
        FieldTraits<BlendMode>::read(m.blend, value, ctx);
    else if (key == "shading")
        FieldTraits<Shading>::read(m.shading, value, ctx);
    else if (key == "rim")
        FieldTraits<float>::read(m.rim, value, ctx);
    else if (key == "doubleSided")
        FieldTraits<bool>::read(m.doubleSided, value, ctx);
    else
        throw ContentError("a material has no \"" + key +
                           "\" (it has name, color, texture, blend, shading, rim, doubleSided, asset)");
}
}  // namespace

void FieldTraits<std::shared_ptr<Material>>::read(std::shared_ptr<Material>& v, const Json& j, FieldContext& ctx) {
    // Cleared first, so null in the content means no material, and a read that throws leaves the
    // field empty instead of holding its earlier material.
    v.reset();
    if (j.is_null()) return;
    if (j.is_string()) {
        v = loadMaterialAsset(j, ctx);
        return;
    }
    if (!j.is_object()) detail::expected("a material (an asset path or {\"color\": ...})", j);
    auto material = std::make_shared<Material>();
    // The asset is copied before the other keys are applied, wherever it stands in the object, so
    // the keys written out win. Copying also keeps those changes out of the loaded asset; the
    // texture pointer is copied too, so the picture itself is shared.
    if (auto it = j.find("asset"); it != j.end()) *material = *loadMaterialAsset(*it, ctx);
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "asset") applyMaterialKey(*material, it.key(), it.value(), ctx);
    v = std::move(material);
}

}  // namespace fp
