#pragma once
namespace fp {
class ComponentRegistry;
// Registers the audio source under the names content uses.
void registerAudioComponents(ComponentRegistry& registry);
}  // namespace fp
