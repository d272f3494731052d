#pragma once
namespace fp {

class AssetRegistry;

// Pictures (".png" -> Texture), models (".glb", ".gltf" -> Prefab) and their animation clips
// ("Dinos/Triceratops#walk" -> AnimationClip).
void installStandardLoaders(AssetRegistry& registry);

}  // namespace fp
