/*
 * Tells the asset registry which function loads which asset type from which file endings. Models
 * and animation clips share one ModelFiles, so asking for a clip can reuse a model that is still
 * in memory. The two model loaders hold it jointly through the shared pointer they capture.
 */
#include "platform/assets/StandardLoaders.h"

#include <map>

#include "platform/assets/AssetRegistry.h"
#include "platform/assets/FontLoader.h"
#include "platform/assets/ModelLoader.h"
#include "platform/assets/PngLoader.h"
#include "platform/audio/AudioClip.h"

namespace fp {

namespace {
// The registry puts the file's name in front of a loader's error; keep it there only once.
void dropFileName(const std::string& file, std::string& error) {
    // For the file "a.png", "a.png: not a PNG picture" becomes "not a PNG picture". An error that
    // starts otherwise, or is shorter than the prefix, stays as it is.
    const std::string prefix = file + ": ";
    if (error.compare(0, prefix.size(), prefix) == 0) error.erase(0, prefix.size());
}

// A model file is read once for the model and all of its clips ("Dinos/Triceratops",
// "Dinos/Triceratops#walk"), as long as anything still holds it.
class ModelFiles {
public:
    std::shared_ptr<Prefab> load(const std::string& file, std::string& error) {
        // A file not seen before gets an empty entry here, whose lock() gives nullptr just like
        // that of a model since freed; both go on to load.
        if (auto known = m_loaded[file].lock()) return known;
        auto model = loadModelFile(file, error);
        dropFileName(file, error);
        // A failure is not remembered, so the next request reads the file again.
        if (model) m_loaded[file] = model;
        return model;
    }

    std::shared_ptr<AnimationClip> loadClip(const std::string& fileAndClip, std::string& error) {
        // The last '#' divides, so a path may contain one but a clip's name may not.
        const size_t hash = fileAndClip.rfind('#');
        if (hash == std::string::npos) {
            error = "name the clip after the model: \"<model>#<clip>\"";
            return nullptr;
        }
        const std::string file = fileAndClip.substr(0, hash), name = fileAndClip.substr(hash + 1);
        // This pointer keeps the model alive during the lookup, which the weak entry in the cache
        // would not do.
        auto model = load(file, error);
        if (!model) return nullptr;
        auto clip = findModelClip(*model, name);
        if (!clip) error = "the model has no clip \"" + name + "\"";
        return clip;
    }

private:
    // Keyed by file path. Weak, so that the cache itself never keeps a model in memory.
    std::map<std::string, std::weak_ptr<Prefab>> m_loaded;
};
}  // namespace

void installStandardLoaders(AssetRegistry& registry) {
    registry.addLoader<Texture>({".png"}, [](const std::string& file, std::string& error) {
        auto texture = loadPngFile(file, error);
        dropFileName(file, error);
        return texture;
    });
    auto models = std::make_shared<ModelFiles>();
    registry.addLoader<Prefab>({".glb", ".gltf"},
                               [models](const std::string& file, std::string& error) { return models->load(file, error); });
    registry.addLoader<AnimationClip>({".glb", ".gltf"}, [models](const std::string& file, std::string& error) {
        return models->loadClip(file, error);
    });
    registry.addLoader<Font>({".json"}, loadFontFile);
    registry.addLoader<AudioClip>({".wav", ".ogg"}, loadAudioClipFile);
}

}  // namespace fp
