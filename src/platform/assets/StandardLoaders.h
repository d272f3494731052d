#pragma once
namespace fp {

class AssetRegistry;

// Pictures (".png" -> Texture), models (".glb", ".gltf" -> Prefab) and their animation clips
// ("Dinos/Triceratops#walk" -> AnimationClip), fonts (".json" metrics beside their atlas ->
// Font) and sounds (".wav", ".ogg" -> AudioClip).
void installStandardLoaders(AssetRegistry& registry);

}  // namespace fp
